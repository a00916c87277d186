/*
 * Builds the help, version and usage texts from three constant tables, so callers get either
 * finished strings or views of the rows. The help text is put together from the top down: usage
 * and summary, the options with the file argument, then the keys and the window's controls. Each
 * table is first measured for its widest left-hand entry, then its rows are padded to one column
 * and, in the help text, wrapped. Nothing is printed here and no state is kept between calls.
 */
#include "app/HelpText.h"

#include <algorithm>

#include "app/ProgramIdentity.h"

namespace help {

namespace {

// Rows appear in the help in this order. Adjacent literals join into one string, so a piece that
// ends mid-sentence needs its trailing space; line breaks are left to AppendWrapped. The range
// given for SECONDS is wording only, as a row has no field for limits.
constexpr TOption kOptions[] = {
    {"-h", "--help",    "",        TOptionAction::Help,    "print this help and exit"},
    {"",   "--version", "",        TOptionAction::Version, "print the name and version and exit"},
    {"",   "--random",  "",        TOptionAction::Random,  "start with a random figure instead of the demonstration"},
    {"",   "--present", "",        TOptionAction::Present, "start in presentation: the drawing area alone, filling the "
                                                           "screen, the figure running"},
    {"",   "--cycle",   "SECONDS", TOptionAction::Cycle,   "move on to a new random figure every SECONDS (1 to 86400); "
                                                           "with --present, a screensaver or a display wall"},
    {"",   "--bank",    "",        TOptionAction::Bank,    "with --cycle, go through the current bank's presets instead "
                                                           "of random figures"},
};

// Add a row here for every new key or mouse action (and to the README's
// "Using it"). The keys that stand for buttons work whichever control has the
// focus; none is one that a focused slider or formula button uses.
constexpr TEntry kKeysAndMouse[] = {
    {"F5",                              "play (as the play button)"},
    {"Esc",                             "stop the figure"},
    {"left click on the drawing area",  "start the figure"},
    {"right click on the drawing area", "stop the figure"},
    {"1 ... 9, 0",                      "presets 1 to 10 of the current bank"},
    {"Alt+1 ... Alt+0",                 "presets 11 to 20 of the current bank"},
    {"D",                               "preset 21 of the current bank"},
    {"B",                               "Bank"},
    {"F",                               "Flicker"},
    {"P",                               "Points"},
    {"Ctrl+1, Ctrl+2, Ctrl+3",          "colour schemes 1, 2, 3"},
    {"Ctrl+Q",                          "Close: end the program"},
    {"Ctrl+S",                          "save the drawing area as a PNG picture, with the figure's recipe"},
    {"Ctrl+C",                          "copy the drawing area to the clipboard, with the figure's recipe"},
    {"Ctrl+Shift+S",                    "export the figure as SVG vectors, with its recipe"},
    {"F11",                             "full screen on and off"},
    {"Shift+F11",                       "presentation on and off: the drawing area alone, filling the screen, "
                                        "the figure running; Esc and F11 leave it too"},
    {"R",                               "a random figure, started"},
    {"Ctrl+O",                          "open a kept figure (a PNG or SVG the program saved, or a figure file) and "
                                        "start it"},
    {"Ctrl+V",                          "start the figure whose recipe is on the clipboard"},
    {"Ctrl+Shift+C",                    "copy the figure's recipe to the clipboard as text"},
    {"drop a file on the window",       "open the figure kept in it and start it"},
    {"Ctrl+Minus",                      "halve the pace (the cap on points per second)"},
    {"Ctrl+Plus, Ctrl+=",               "double the pace"},
    {"Ctrl+0",                          "no pace: as fast as the machine allows (the start)"},
    {"Tab, Shift+Tab",                  "move through the sliders and the selected formula button"},
    {"arrow keys",                      "move the focused slider by 1, or the formula selection"},
};

// The widest entry, "Presets 1 to 21", has 15 characters, so the texts start after 20 columns and
// have 59 left on each line.
constexpr TEntry kWindowControls[] = {
    {"Oscillators",     "the four sliders set the steps of Z1 to Z4: Z1 and Z4 in millionths of a radian "
                        "per point, Z2 and Z3 in hundred-thousandths; the readouts show the values"},
    {"Gains G1 to G4",  "the vertical sliders weight the outputs; the captions above the drawing area "
                        "say which gains a formula uses"},
    {"Formula 1 to 5",  "how the outputs are mixed into a point"},
    {"Presets 1 to 21", "load a stored figure and start it; Bank down switches to the second bank"},
    {"Play, Stop",      "start and stop the figure"},
    {"Flicker",         "down: draw straight onto the screen in blue, wiped every 20,000 points; up: draw "
                        "in lime off screen and show it every 20,000 points"},
    {"Points",          "yellow markers every n points, n set by the Frame Points slider"},
    {"1, 2, 3",         "the panel colours; resizing the window or changing the colours stops the figure"},
    {"Close",           "end the program"},
};

// Counted in bytes without the newline, so a character outside ASCII would take more than one of
// the 79.
constexpr int kLineWidth = 79;

// Appends the text to what the line already holds, wrapped at kLineWidth,
// continuation lines indented by `indent`.
void AppendWrapped(std::string& out, std::string line, std::string_view text, std::size_t indent) {
  // Tells padding from words: `line` may arrive holding a row's left column, and the first word
  // must follow that without a further space or a break.
  bool lineHasWord = false;
  while (!text.empty()) {
    // With no space left, find gives npos, and the minimum turns that into the rest of the text.
    const std::size_t end = std::min(text.find(' '), text.size());
    const std::string_view word = text.substr(0, end);
    // The 1 is the joining space, and a line of exactly 79 is kept. A word too long for an empty
    // line is still put there whole, since breaking before it would gain nothing.
    if (lineHasWord && line.size() + 1 + word.size() > kLineWidth) {
      out += line + '\n';
      line.assign(indent, ' ');
      lineHasWord = false;
    }
    if (lineHasWord) line += ' ';
    line += word;
    lineHasWord = true;
    // Drops the word and its space. The last word has no space after it, and remove_prefix past
    // the end would be undefined, hence the minimum.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  // The last line is still pending when the loop ends; for an empty text this writes the starting
  // line alone.
  out += line + '\n';
}

// "  input   text", the texts of a table starting in one column.
void AppendRow(std::string& out, std::string_view input, std::string_view text, std::size_t column) {
  std::string line = "  " + std::string(input);
  // An input too wide for the column pushes its own text right, with two spaces between them,
  // instead of being cut off by resize.
  line.resize(std::max(column, line.size() + 2), ' ');
  AppendWrapped(out, std::move(line), text, column);
}

void AppendTable(std::string& out, std::string_view heading, std::span<const TEntry> entries) {
  std::size_t width = 0;
  for (const TEntry& entry : entries) width = std::max(width, entry.Input.size());
  out += std::string(heading) + ":\n";
  // The 5 is the two-space indent of AppendRow plus a gap of three after the widest entry.
  for (const TEntry& entry : entries) AppendRow(out, entry.Input, entry.Text, width + 5);
}

// Gives the left column of an option's row, such as "-h, --help" or "--cycle SECONDS". HelpText
// uses it both to measure and to print, so the two cannot disagree.
std::string OptionNames(const TOption& option) {
  std::string names = option.Short.empty() ? std::string(option.Long)
                                           : std::string(option.Short) + ", " + std::string(option.Long);
  if (!option.Value.empty()) names += " " + std::string(option.Value);
  return names;
}

}  // namespace

// The spans refer to the tables themselves, which have static storage, so they stay valid for the
// whole run.
std::span<const TOption> Options() { return kOptions; }
std::span<const TEntry> KeysAndMouse() { return kKeysAndMouse; }
std::span<const TEntry> WindowControls() { return kWindowControls; }

std::string_view Summary() { return identity::kSummary; }

std::string_view ToolkitOptionsNote() {
  return "Qt's own options, such as -platform NAME, -display DISPLAY or -style STYLE, are passed to Qt.";
}

std::string_view FileArgumentName() { return "FILE"; }

std::string_view FileArgumentText() {
  return "open the figure kept in FILE (a PNG picture or SVG drawing the program saved, or a figure file) "
         "and start it instead of the demonstration";
}

// Carries no newline, unlike VersionText and TryHelpLine; HelpText adds its own.
std::string UsageLine() {
  return std::string("Usage: ") + identity::kExecutable + " [OPTION]... [FILE] [QT-OPTION]...";
}

// Unlike the help's table, these lines are not wrapped, and the gap after the widest input is two
// spaces. That input has 31 characters, so with an indent of two the texts start after 35.
std::string KeysAndMouseLines(std::string_view indent) {
  std::size_t width = 0;
  for (const TEntry& entry : kKeysAndMouse) width = std::max(width, entry.Input.size());
  std::string out;
  for (const TEntry& entry : kKeysAndMouse) {
    std::string line = std::string(indent) + std::string(entry.Input);
    line.resize(indent.size() + width + 2, ' ');
    out += line + std::string(entry.Text) + '\n';
  }
  return out;
}

std::string HelpText() {
  // The full stop after the summary is supplied here, so the summary itself should not end in one.
  std::string out = UsageLine() + '\n' + std::string(Summary()) + ".\n\nOptions:\n";
  std::size_t width = 0;
  for (const TOption& option : kOptions) width = std::max(width, OptionNames(option).size());
  // FILE is measured with the options because its row shares their column.
  width = std::max(width, FileArgumentName().size());
  for (const TOption& option : kOptions) AppendRow(out, OptionNames(option), option.Text, width + 5);
  AppendRow(out, FileArgumentName(), FileArgumentText(), width + 5);
  // Starting from an empty line with no indent sets the note as a plain paragraph. Its first line
  // ends after "are", at exactly 79 characters.
  AppendWrapped(out, "", ToolkitOptionsNote(), 0);
  out += '\n';
  AppendTable(out, "Keys and mouse", kKeysAndMouse);
  out += '\n';
  AppendTable(out, "The window's controls", kWindowControls);
  return out;
}

std::string VersionText() { return std::string(identity::kName) + ' ' + identity::kVersion + '\n'; }

std::string TryHelpLine() { return std::string("Try '") + identity::kExecutable + " --help' for more information.\n"; }

}  // namespace help
