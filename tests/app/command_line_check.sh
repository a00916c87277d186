#!/usr/bin/env bash
# The program's command line without a display: --help and --version answer on
# standard output with exit code 0, a wrong argument is named on standard
# error with a hint and exit code 2, and Qt's own options still reach Qt.
# command_line_check.sh PROGRAM NAME VERSION
set -u
program=$1 name=$2 version=$3
executable=$(basename "$program")
failures=0

# Runs the program without any display; fills status, out, err.
run() {
  local out_file err_file
  out_file=$(mktemp) err_file=$(mktemp)
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 5 "$program" "$@" >"$out_file" 2>"$err_file"
  status=$?
  out=$(cat "$out_file") err=$(cat "$err_file")
  rm -f "$out_file" "$err_file"
}

fail() { echo "FAIL $case_name: $*"; failures=$((failures + 1)); }

help_lines=(
  "Usage: $executable [OPTION]... [FILE] [QT-OPTION]..."
  "  -h, --help        print this help and exit"
  "  --version         print the name and version and exit"
  "  --random          start with a random figure"
  "  --present         start in presentation"
  "  --cycle SECONDS   move on to a new random figure every SECONDS"
  "  --bank            with --cycle, go through the current bank's presets"
  "  FILE              open the figure kept in FILE"
  "Keys and mouse:"
  "  Esc  "
  "  right click on the drawing area"
  "  F5  "
  "  Ctrl+S  "
  "  Ctrl+C  "
  "  Ctrl+Shift+S  "
  "  F11  "
  "  Ctrl+Minus  "
  "  Ctrl+0  "
  "export the figure as SVG vectors"
  "The window's controls:"
)
wrong_hint="Try '$executable --help' for more information."

# name | arguments | exit code | what standard output is | standard error's first line
cases=(
  "help|--help|0|help|"
  "short help|-h|0|help|"
  "help after a Qt option|-platform offscreen --help|0|help|"
  "help before the version|--help --version|0|help|"
  "version|--version|0|version|"
  "version before the help|--version -h|0|version|"
  "unknown option|--frobnicate|2|empty|$executable: unknown option '--frobnicate'"
  "unknown single-dash option|-x|2|empty|$executable: unknown option '-x'"
  "unknown option after help|--help --frobnicate|2|empty|$executable: unknown option '--frobnicate'"
  "lone dash|-|2|empty|$executable: unexpected argument '-'"
  "two figure files|one.png two.svg|2|empty|$executable: one figure file at a time, not also 'two.svg'"
  "figure file and random|one.png --random|2|empty|$executable: a figure file and '--random' exclude each other"
  "cycle without its value|--present --cycle|2|empty|$executable: option '--cycle' needs a value"
  "cycle of no time|--cycle 0|2|empty|$executable: option '--cycle' takes whole seconds from 1 to 86400, not '0'"
  "cycle of a fraction|--cycle 2.5|2|empty|$executable: option '--cycle' takes whole seconds from 1 to 86400, not '2.5'"
  "cycle longer than a day|--cycle 86401|2|empty|$executable: option '--cycle' takes whole seconds from 1 to 86400, not '86401'"
  "cycle of a word|--cycle often|2|empty|$executable: option '--cycle' takes whole seconds from 1 to 86400, not 'often'"
  "bank without a cycle|--present --bank|2|empty|$executable: option '--bank' needs '--cycle'"
  "help before start options|--help --present --cycle 5|0|help|"
  "Qt option without its value|-platform|2|empty|$executable: option '-platform' needs a value"
)

for row in "${cases[@]}"; do
  IFS='|' read -r case_name arguments want_status want_out want_err <<<"$row"
  read -r -a argv <<<"$arguments"
  run "${argv[@]}"
  [[ $status -eq $want_status ]] || fail "exit code $status, expected $want_status"
  case $want_out in
    help)
      for line in "${help_lines[@]}"; do
        grep -qF -- "$line" <<<"$out" || fail "the help lacks '$line'"
      done
      [[ $(head -n 1 <<<"$out") == "Usage: "* ]] || fail "the help does not start with its usage line"
      too_long=$(awk 'length > 79' <<<"$out")
      [[ -z $too_long ]] || fail "help lines longer than 79 characters: $too_long"
      ;;
    version) [[ $out == "$name $version" ]] || fail "version output '$out', expected '$name $version'" ;;
    empty) [[ -z $out ]] || fail "standard output not empty: $out" ;;
  esac
  if [[ -z $want_err ]]; then
    [[ -z $err ]] || fail "standard error not empty: $err"
  else
    mapfile -t err_lines <<<"$err"
    [[ ${#err_lines[@]} -eq 2 && ${err_lines[0]} == "$want_err" && ${err_lines[1]} == "$wrong_hint" ]] ||
      fail "standard error was: $err"
  fi
done

# What the program starts with is taken, and then the display is missing:
# exit code 1, the sentence about the display, no word about the options.
for arguments in "figure.png" "--random" "--present --cycle 30" "--present --cycle 30 --bank" "--cycle 1 figure.svg"; do
  case_name="start with '$arguments' and no display"
  read -r -a argv <<<"$arguments"
  run "${argv[@]}"
  [[ $status -eq 1 ]] || fail "exit code $status, expected 1 (no display): $err"
  [[ $err == *"display"* && $err != *"option"* && $err != *"argument"* ]] || fail "standard error was: $err"
done

# Qt's own option chooses a platform that needs no display: the program starts
# (and is still running when the time is up) instead of missing a display.
case_name="Qt option -platform offscreen"
runtime=$(mktemp -d)
XDG_RUNTIME_DIR=$runtime run -platform offscreen
rm -rf "$runtime"
[[ $status -eq 124 ]] || fail "exit code $status: the program did not keep running (${err})"
[[ $err != *"needs a graphical display"* ]] || fail "it asked for a display: $err"

[[ $failures -eq 0 ]] || exit 1
echo "command line: ${#cases[@]} cases and Qt's -platform option as expected"
