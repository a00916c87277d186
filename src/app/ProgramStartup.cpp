#include "app/ProgramStartup.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <string>

#include "app/ProgramIdentity.h"

namespace {

// The faces the window's stored fonts name, drawn with the metric-compatible
// fonts a Debian desktop has (fonts-liberation), so every caption keeps the
// width it was laid out for.
const platform::TFontSubstitute kDesktopFonts[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Arial",           "Liberation Sans"},
    {"Courier New",     "Liberation Mono"},
    {"Default",         "Liberation Sans"},
};

}  // namespace

platform::TProgramDescription ProgramDescription() {
  platform::TProgramDescription program;
  program.Name = identity::kName;
  program.SettingsName = identity::kExecutable;
  program.Version = identity::kVersion;
  program.DesktopId = identity::kDesktopId;
  program.IconPath = ":/icon.svg";
  program.NoDisplayMessage = std::string(identity::kName) +
                             " needs a graphical display, and none could be opened; "
                             "to try it without a screen, run it under xvfb-run.";
  program.Fonts.assign(std::begin(kDesktopFonts), std::end(kDesktopFonts));
  return program;
}

void TuneMemoryForPictures() {
#ifdef __GLIBC__
  // Pictures the size of the drawing area come and go with every rebuild.
  // A fixed threshold keeps them in their own mappings, returned to the
  // system when released, so resident memory stays flat over a long session
  // instead of keeping every freed picture's pages in the heap (glibc's
  // adaptive threshold would otherwise rise to their size and keep them).
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // glibc gives each thread that allocates a heap of its own, up to eight
  // per processor, and reserves 64 MiB of address space for each: seven of
  // them on a 15-processor machine held 450 of the program's 620 MB. Its
  // threads (the display's reader, Qt's paint threads, the outputs helper)
  // allocate little, so they share the main heap; under a limit on the
  // address space (ulimit -v) the pictures get that space instead.
  mallopt(M_ARENA_MAX, 1);
#endif
}
