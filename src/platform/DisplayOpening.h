#pragma once
// Opening the display at start-up. Where the program cannot run on the
// display it is given, one sentence on stderr says what is wrong and what to
// do, and the process ends with exit code 1, before any window exists:
//   - no display is named, or the one named does not answer;
//   - the display plugin asked for is not installed, or is installed and
//     cannot be started;
//   - an X display whose colour depth Qt cannot paint on (below 15 bits: the
//     8-bit visuals give windows no paint engine, so they would stay black);
//   - the system refuses a thread Qt cannot do without: the display's reader,
//     its D-Bus connection, or every one of the threads it paints with.
// The sentences name the program by the name it gives the application object.
// Later, where the display goes away, Qt's sentence for it is said once and
// the process ends with exit code 1.

#include <memory>

class QApplication;

namespace platform {

struct TProgramDescription;

// Before anything of Qt: ends the process where the platform needs a display
// and none is named.
void RequireDisplayNamed(int argc, char** argv, const TProgramDescription& program);

// After RequireDisplayNamed, which noted the arguments and the program's
// words: makes Qt's application object, which opens the display, checks that
// the program can paint there, and gives Qt's paint threads to it for the
// whole run. Qt's complaints while it opens the display are replaced by the
// one sentence.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv);

}  // namespace platform
