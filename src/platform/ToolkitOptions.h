#pragma once
// The command-line options the toolkit under the layer (Qt) takes for itself,
// such as "-platform offscreen" or "-style=fusion". A program that checks its
// own options lets these through untouched; the application object hands
// them to Qt, which removes them from the arguments.

#include <string_view>

namespace platform {

enum class TToolkitOption {
  None,       // not the toolkit's
  Complete,   // the toolkit's, all in this argument ("-reverse", "-style=fusion")
  WithValue,  // the toolkit's, and the next argument is its value ("-platform", then "xcb")
};

TToolkitOption ToolkitOption(std::string_view argument);

// The value given to one of the toolkit's options ("platform" for
// "-platform offscreen" or "--platform=offscreen"), the last one given;
// empty where the option is not given.
std::string_view ToolkitOptionValue(int argc, const char* const* argv, std::string_view name);

}  // namespace platform
