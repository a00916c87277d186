#pragma once
// What a program tells the application object about itself at start-up. The
// layer names no program: everything here comes from the program's entry.

#include <string>
#include <vector>

#include "Font.h"

namespace platform {

struct TProgramDescription {
  std::string Name;              // the application's name; the error report's title
  std::string Version;
  std::string DesktopId;         // desktop file name, and the icon's name in the theme
  std::string IconPath;          // the window icon, a resource path such as ":/icon.svg"
  std::string NoDisplayMessage;  // one sentence for a start without a display
  // The folder and file the program's settings live in, under the user's
  // configuration folder; empty: the program keeps no settings.
  std::string SettingsName;
  // Face names as the program's forms store them, and the fonts the desktop
  // has in their place.
  std::vector<TFontSubstitute> Fonts;
};

}  // namespace platform
