#!/usr/bin/env bash
# Builds the Debian package from a build folder with CPack and checks what it
# holds: unpacked with dpkg-deb -x into a temporary folder, every file listed
# and expected, the desktop entry and the AppStream metadata validated, the
# desktop entry's Exec and Icon found in the package, Depends computed from
# the shared libraries, the manual page readable, lintian without errors or
# warnings.
# package_check.sh BUILD_DIR EXECUTABLE DESKTOP_ID NAME VERSION
set -uo pipefail
build=$1 executable=$2 id=$3 name=$4 version=$5
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; echo "FAIL: cpack did not make the package"; exit 1; }
shopt -s nullglob
debs=("$work/out"/*.deb)
[[ ${#debs[@]} -eq 1 ]] || { ls -l "$work/out"; echo "FAIL: expected one .deb, found ${#debs[@]}"; exit 1; }
deb=${debs[0]}
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

# Its fields.
info=$(dpkg-deb -I "$deb")
echo "$info"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == "$executable" ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)', expected $version"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
# Computed from the libraries the program links, beside what Qt loads at run time.
for wanted in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 fonts-liberation; do
  [[ ", $depends," == *", $wanted"[\ ,]* ]] || fail "Depends lacks $wanted: $depends"
done
[[ $depends =~ libqt6widgets6\ \(\>=\ [0-9] ]] || fail "Depends carries no computed version for libqt6widgets6: $depends"
# The program uses Qt's private interfaces, so it holds only with the very Qt
# it was built against: Debian names that by the ABI its Qt libraries provide.
# It speaks to the X server through libxcb itself.
qt_abi=$(dpkg-query -W -f='${Provides}' libqt6core6 | grep -o 'qt6-base-abi (= [^)]*)')
[[ -n $qt_abi ]] || fail "the installed libqt6core6 provides no qt6-base-abi"
[[ ", $depends," == *", $qt_abi,"* ]] || fail "Depends lacks '$qt_abi': $depends"
[[ ", $depends," == *", libxcb1"[\ ,]* ]] || fail "Depends lacks libxcb1: $depends"
# Plugins the program works without: native Wayland needs Qt's Wayland
# plugin (without it the program runs through XWayland), the window icon the
# SVG icon plugin. Recommended, so apt brings them along, not required.
recommends=$(field Recommends)
for wanted in qt6-wayland libqt6svg6; do
  [[ ", $recommends," == *", $wanted,"* ]] || fail "Recommends lacks $wanted: $recommends"
  [[ ", $depends," != *", $wanted"[\ ,]* ]] || fail "Depends requires $wanted, which is only recommended: $depends"
done

# Its files, every one expected.
dpkg-deb -x "$deb" "$work/root"
expected=(
  "usr/bin/$executable"
  "usr/share/applications/$id.desktop"
  "usr/share/icons/hicolor/scalable/apps/$id.svg"
  "usr/share/metainfo/$id.metainfo.xml"
  "usr/share/man/man1/$executable.1.gz"
  "usr/share/doc/$executable/copyright"
  "usr/share/doc/$executable/changelog.gz"
)
actual=$(cd "$work/root" && find . -type f -o -type l | sed 's|^\./||' | sort)
echo "files:"; sed 's/^/  /' <<<"$actual"
missing=$(comm -23 <(printf '%s\n' "${expected[@]}" | sort) <(echo "$actual"))
unexpected=$(comm -13 <(printf '%s\n' "${expected[@]}" | sort) <(echo "$actual"))
[[ -z $missing ]] || fail "missing from the package: $missing"
[[ -z $unexpected ]] || fail "not expected in the package: $unexpected"
program="$work/root/usr/bin/$executable"
[[ -x $program ]] || fail "the program is not executable"
file "$program" | grep -q "ELF.*stripped" && ! file "$program" | grep -q "not stripped" || fail "the program is not a stripped ELF binary: $(file -b "$program")"
[[ $(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version) == "$name $version" ]] || fail "the packaged program's --version"
bad_modes=$(cd "$work/root" && find . \( -type d ! -perm 755 \) -o \( -type f ! -perm 644 ! -path "./usr/bin/*" \))
[[ -z $bad_modes ]] || fail "files or folders with unusual permissions: $bad_modes"

# The desktop entry and the AppStream metadata, as validators read them.
entry="$work/root/usr/share/applications/$id.desktop"
metainfo="$work/root/usr/share/metainfo/$id.metainfo.xml"
echo "desktop-file-validate:"; desktop-file-validate "$entry" || fail "desktop-file-validate"
echo "appstreamcli validate --no-net:"; appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
icon_name=$(sed -n 's/^Icon=//p' "$entry")
[[ -x "$work/root/usr/bin/$exec_name" ]] || fail "the entry's Exec=$exec_name is not in usr/bin"
[[ -f "$work/root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ]] || fail "the entry's Icon=$icon_name is not in the icon theme"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata does not launch $id.desktop"
grep -qF "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"

# The licence: MIT, said in the metadata and in a machine-readable copyright
# whose licence text is the project's LICENSE.
grep -qF "<project_license>MIT</project_license>" "$metainfo" || fail "the metadata's project_license is not MIT"
grep -qF "<metadata_license>CC0-1.0</metadata_license>" "$metainfo" || fail "the metadata's metadata_license is not CC0-1.0"
copyright="$work/root/usr/share/doc/$executable/copyright"
head -1 "$copyright" | grep -qE '^Format: https?://www\.debian\.org/doc/packaging-manuals/copyright-format/1\.0/?$' ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" && grep -qx 'License: MIT' "$copyright" || fail "the copyright file does not give every file the MIT licence"
licence_text() { sed -n '/^Permission is hereby granted/,$p' | tr -s ' \n' ' '; }
[[ $(sed -n '/^License: MIT$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' | licence_text) == \
   $(licence_text <"$source_dir/LICENSE") ]] || fail "the copyright file's licence text is not that of LICENSE"

# The manual page, as man shows it.
manual="$work/root/usr/share/man/man1/$executable.1.gz"
page=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>"$work/man.err")
[[ ! -s $work/man.err ]] || fail "man warns: $(cat "$work/man.err")"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS CONTROLS "KEYS AND MOUSE"; do
  grep -q "^$section" <<<"$page" || fail "the manual page has no $section section"
done
grep -qF -- "--version" <<<"$page" || fail "the manual page does not list --version"

# lintian, where installed: no errors and no warnings.
if command -v lintian >/dev/null; then
  echo "lintian:"
  lintian --fail-on none "$deb" | tee "$work/lintian.log"
  ! grep -q '^[EW]:' "$work/lintian.log" || fail "lintian reports errors or warnings"
fi

[[ $failures -eq 0 ]] || exit 1
echo "the package holds what it should"
