/*
 * Classifies command-line arguments by looking their names up in two fixed tables, and finds the
 * value given to one option. ToolkitOptionValue() puts arguments through ToolkitOption(), so both
 * agree on what is an option and what is only the value of the one before. The views returned
 * point into the caller's strings.
 */
#include "ToolkitOptions.h"

namespace platform {

namespace {

// Qt's own options, as QGuiApplication, QApplication and the X11 platform
// plugin read them. Each may also be written with two dashes, and an option
// with a value also as "-option=value".
constexpr std::string_view kOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon",
    "qwindowtitle", "session", "display", "geometry", "style", "stylesheet", "name", "title",
    "visual", "qmljsdebugger", "dialogs", "fontengine",
};
constexpr std::string_view kFlags[] = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability",
};

bool Listed(std::string_view name, const auto& list) {
  for (std::string_view option : list)
    if (option == name) return true;
  return false;
}

std::string_view WithoutDashes(std::string_view argument) {
  // The argument must start with a dash, which callers check first; "-style" and "--style" both
  // give "style".
  argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
  return argument;
}

}  // namespace

TToolkitOption ToolkitOption(std::string_view argument) {
  if (!argument.starts_with('-')) return TToolkitOption::None;
  argument = WithoutDashes(argument);
  const auto equals = argument.find('=');
  // Only options that take a value may carry one: "-style=fusion" is Complete, "-reverse=1" is
  // None.
  if (equals != std::string_view::npos)
    return Listed(argument.substr(0, equals), kOptionsWithValue) ? TToolkitOption::Complete : TToolkitOption::None;
  if (Listed(argument, kOptionsWithValue)) return TToolkitOption::WithValue;
  if (Listed(argument, kFlags)) return TToolkitOption::Complete;
  return TToolkitOption::None;
}

std::string_view ToolkitOptionValue(int argc, const char* const* argv, std::string_view name) {
  std::string_view value;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const TToolkitOption kind = ToolkitOption(argument);
    if (kind == TToolkitOption::None) continue;
    const std::string_view option = WithoutDashes(argument);
    if (kind == TToolkitOption::WithValue) {
      if (option == name && i + 1 < argc) value = argv[i + 1];
      // Skips the value whichever option it belongs to, so in "-title -style=x" the second
      // argument is not taken for an option.
      ++i;
    } else if (option.starts_with(name) && option.size() > name.size() && option[name.size()] == '=') {
      // The '=' must follow the name directly: for "platform", "-platformtheme=x" has 't' at index
      // 8 and does not match.
      value = option.substr(name.size() + 1);
    }
  }
  return value;
}

}  // namespace platform
