#pragma once
// The words the program uses about itself outside its window: the command
// line's options, the keys and the mouse, the window's controls. `--help`
// prints them and the manual page (abstract-generator.1) is written from them
// at build time, so a key added here shows in both; the README's "Using it"
// follows the same rows.

#include <span>
#include <string>
#include <string_view>

namespace help {

enum class TOptionAction { Help, Version, Random, Present, Cycle, Bank };

struct TOption {
  std::string_view Short;  // "-h", or empty
  std::string_view Long;   // "--help"
  std::string_view Value;  // the name of the value it takes ("SECONDS"), or empty
  TOptionAction Action;
  std::string_view Text;
};

// What the one argument that is not an option names.
std::string_view FileArgumentName();  // "FILE"
std::string_view FileArgumentText();

// One row per key, mouse action or control: what to press or use, and what it does.
struct TEntry {
  std::string_view Input;
  std::string_view Text;
};

std::span<const TOption> Options();
std::span<const TEntry> KeysAndMouse();
std::span<const TEntry> WindowControls();

// What the program is, in one sentence (the summary of the desktop entry).
std::string_view Summary();
// Qt's own options, which the program passes on.
std::string_view ToolkitOptionsNote();

std::string UsageLine();     // "Usage: abstract-generator [OPTION]... [QT-OPTION]..."
// The keys and mouse actions, one line each, "<indent><input>  <text>", the
// texts in one column (the drawing area's description for assistive technology).
std::string KeysAndMouseLines(std::string_view indent);
std::string HelpText();      // --help: usage, options, keys and mouse, controls
std::string VersionText();   // --version: "Abstract Generator 1.0"
std::string TryHelpLine();   // the hint after a wrong argument

}  // namespace help
