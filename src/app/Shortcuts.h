#pragma once
// The keys of the main window beyond Esc, as a person reads them: in --help,
// in the drawing area's description for assistive technology, and in the
// README. Every button of the window has one, since buttons never take the
// focus; none is a key that a focused slider or formula button uses (arrows,
// Page Up/Down, Home/End, Space, Tab).

#include <array>
#include <string>

struct TShortcutHelp {
  const char* Keys;
  const char* Does;
};

inline constexpr std::array<TShortcutHelp, 14> kShortcutHelp{{
    {"F5",               "play (as the play button)"},
    {"Esc",              "stop"},
    {"1 ... 9, 0",       "presets 1 to 10 of the current bank"},
    {"Alt+1 ... Alt+0",  "presets 11 to 20"},
    {"D",                "preset 21"},
    {"B",                "Bank"},
    {"F",                "Flicker"},
    {"P",                "Points"},
    {"Ctrl+1, 2, 3",     "colour schemes 1, 2, 3"},
    {"Ctrl+Q",           "Close"},
    {"Ctrl+S",           "save the drawing area as a PNG picture"},
    {"Ctrl+C",           "copy the drawing area to the clipboard"},
    {"Ctrl+Shift+S",     "export the figure as SVG vectors"},
    {"F11",              "full screen on and off"},
}};

// One line per key, "<indent><keys>  <what it does>", the keys in a column.
std::string ShortcutHelpText(const std::string& indent);
