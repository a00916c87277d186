#include "DisplayOpening.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <private/qthreadpool_p.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

#include "ProgramDescription.h"
#include "ToolkitOptions.h"

namespace platform {

namespace {

// Said where a program gives no sentence of its own.
constexpr const char* kDefaultNoDisplay = "This program needs a graphical display, and none could be opened.";

// Qt's own words while it opens the display, which tell the causes apart.
constexpr std::string_view kPluginNotFound = "Could not find the Qt platform plugin \"";
constexpr std::string_view kPluginNotLoaded = "Could not load the Qt platform plugin \"";
constexpr std::string_view kXServerUnanswered = "could not connect to display";
constexpr std::string_view kWaylandUnanswered = "Failed to create wl_display";
constexpr std::string_view kNoPluginStarted = "no Qt platform plugin could be initialized";
constexpr std::string_view kPluginsInstalled = "Available platform plugins are: ";

// Qt's X11 backing store has a paint engine for 15, 16, 24 and 30-bit
// visuals; on 8-bit ones (pseudo colour, grey scale, even true colour) it has
// none, and every paint fails. Other platforms paint into images of their
// own format whatever the screen's depth (VNC at 8 bits does).
constexpr int kLowestPaintableXDepth = 15;

// Qt's words where it could not start a thread.
constexpr std::string_view kThreadRefused = "QThread::start: Thread creation error";
// Qt's words where the connection to the display broke; it ends the process
// right after them.
constexpr std::string_view kDisplayLost[] = {
    "The Wayland connection broke",
    "The Wayland connection experienced a fatal error",
    "The X11 connection broke",
};

// Qt's painter splits a large fill or image conversion into pieces, hands them
// to its global thread pool and waits until every piece is done. The pool
// keeps a piece whose thread could not be started for ever, so the painter
// waits for ever: a limit on processes (ulimit -u) or on the address space
// (ulimit -v) would hang the program in its first large paint, or in any paint
// once its pictures had used the address space up. So the pool is given its
// threads once, before any window exists, while they can be made, and keeps
// them for the whole run: it never starts another. A few are as fast as many:
// the pieces are memory-bound.
constexpr int kMostPaintThreads = 4;

// What start-up has learnt so far.
struct TOpening {
  std::string Who = "This program";
  std::string NoDisplay = kDefaultNoDisplay;
  std::string Requested;    // the plugin asked for by the option or the environment
  std::string RequestedBy;  // "-platform", "QT_QPA_PLATFORM" or empty
  std::string NotFound;     // a plugin Qt has not found
  std::string NotLoaded;    // a plugin Qt has found and could not start
  bool DisplayUnanswered = false;
  bool Active = false;      // Qt is opening the display
  // Qt is starting the threads the program cannot run without (opening the
  // display among them): one the system refuses ends the program.
  bool StartingThreads = false;
  bool PreparingPaintThreads = false;  // a refused one is counted, not fatal
};

TOpening gOpening;
QtMessageHandler gPreviousHandler = nullptr;

std::string_view Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The plugin asked for: "-platform NAME" or QT_QPA_PLATFORM, the option
// first; a list ("wayland;xcb") or arguments ("xcb:arg") count by their first name.
void NoteRequest(int argc, char** argv) {
  std::string_view platform = ToolkitOptionValue(argc, argv, "platform");
  gOpening.RequestedBy = platform.empty() ? "QT_QPA_PLATFORM" : "-platform";
  if (platform.empty()) platform = Environment("QT_QPA_PLATFORM");
  if (platform.empty()) gOpening.RequestedBy.clear();
  gOpening.Requested = std::string(platform.substr(0, platform.find_first_of(":;")));
}

void Remember(int argc, char** argv, const TProgramDescription& program) {
  if (!program.Name.empty()) gOpening.Who = program.Name;
  if (!program.NoDisplayMessage.empty()) gOpening.NoDisplay = program.NoDisplayMessage;
  NoteRequest(argc, argv);
}

// Whether the plugin asked for, by Qt's own option ("-platform offscreen") or
// the environment, or Qt's choice where none is asked for, needs a display.
bool PlatformNeedsDisplay() {
  const std::string_view platform = gOpening.Requested;
  return platform.empty() || platform.starts_with("xcb") || platform.starts_with("wayland");
}

bool DisplayNamed(int argc, char** argv) {
  return !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty() ||
         !ToolkitOptionValue(argc, argv, "display").empty();
}

void Say(const std::string& sentence) { std::fprintf(stderr, "%s\n", sentence.c_str()); }

// The quoted name after `lead` in `text`; empty where `lead` is not there.
std::string QuotedAfter(std::string_view text, std::string_view lead) {
  const auto at = text.find(lead);
  if (at == std::string_view::npos) return {};
  text.remove_prefix(at + lead.size());
  return std::string(text.substr(0, text.find('"')));
}

// Notes what a message of Qt's tells about the cause; true where it told something.
bool NoteCause(std::string_view text) {
  if (std::string name = QuotedAfter(text, kPluginNotFound); !name.empty()) {
    gOpening.NotFound = std::move(name);
    return true;
  }
  if (std::string name = QuotedAfter(text, kPluginNotLoaded); !name.empty()) {
    gOpening.NotLoaded = std::move(name);
    return true;
  }
  if (text.find(kXServerUnanswered) != std::string_view::npos ||
      text.find(kWaylandUnanswered) != std::string_view::npos) {
    gOpening.DisplayUnanswered = true;
    return true;
  }
  return false;
}

// "xcb, wayland, offscreen" from Qt's last words; empty where it gave none.
std::string PluginsInstalled(std::string_view fatal) {
  const auto at = fatal.find(kPluginsInstalled);
  if (at == std::string_view::npos) return {};
  std::string_view list = fatal.substr(at + kPluginsInstalled.size());
  list = list.substr(0, list.find('\n'));
  while (!list.empty() && (list.back() == '.' || list.back() == ' ')) list.remove_suffix(1);
  return std::string(list);
}

// How the user takes back the request that chose the plugin.
std::string Undo() {
  return gOpening.RequestedBy == "-platform" ? "leave out -platform" : "unset " + gOpening.RequestedBy;
}

std::string UnknownPlugin(const std::string& installed) {
  const std::string& plugin = gOpening.NotFound;
  if (gOpening.RequestedBy.empty() || plugin != gOpening.Requested) {
    std::string sentence = gOpening.Who + " cannot start: its display plugin '" + plugin +
                           "' is not installed; install Qt 6's platform plugins";
    if (!installed.empty()) sentence += " (installed now: " + installed + ")";
    return sentence + ".";
  }
  std::string sentence = gOpening.Who + " cannot start: " + gOpening.RequestedBy + " asks for the display plugin '" +
                         plugin + "', which is not installed; " + Undo() + " to use the desktop's display";
  if (!installed.empty()) sentence += ", or name one of the plugins installed: " + installed;
  return sentence + ".";
}

std::string PluginNotStarted(const std::string& plugin, std::string_view fatal) {
  std::string sentence =
      gOpening.Who + " cannot start: the display plugin '" + plugin + "' is installed but could not be started";
  // Qt's reason, where it gave one of its own rather than its general closing words.
  if (fatal.find(kNoPluginStarted) == std::string_view::npos) {
    std::string_view reason = fatal.substr(0, fatal.find('\n'));
    while (!reason.empty() && (reason.back() == '.' || reason.back() == '!' || reason.back() == ' '))
      reason.remove_suffix(1);
    if (!reason.empty()) sentence += " (" + std::string(reason) + ")";
  }
  if (!gOpening.RequestedBy.empty() && plugin == gOpening.Requested)
    return sentence + "; reinstall Qt 6's platform plugins, or " + Undo() + " to let Qt choose another.";
  return sentence + "; reinstalling Qt 6's platform plugins may help.";
}

// Qt's last words before it gives up opening the display.
std::string FailedStart(std::string_view fatal) {
  if (gOpening.DisplayUnanswered) return gOpening.NoDisplay;
  if (!gOpening.NotFound.empty()) return UnknownPlugin(PluginsInstalled(fatal));
  const std::string& plugin = gOpening.NotLoaded.empty() ? gOpening.Requested : gOpening.NotLoaded;
  if (plugin.empty()) return gOpening.NoDisplay;
  return PluginNotStarted(plugin, fatal);
}

std::string UnpaintableDepth(int depth) {
  const std::string colours = depth < 31 ? std::to_string(1L << depth) + " colours" : "few colours";
  return gOpening.Who + " cannot draw on this display, which shows only " + colours + " (" + std::to_string(depth) +
         "-bit colour); run the display at 24-bit colour (15, 16 or 30 bits work too) and start it again.";
}

std::string NoThreads() {
  return gOpening.Who +
         " cannot start: the system refuses it the threads it needs to draw (a limit on processes, ulimit -u, "
         "or on memory, ulimit -v, is reached); raise the limit or end other programs, and start it again.";
}

// A pool thread that could not be started stays in the pool's books as busy
// for good, with its piece: the pool would count on it, and Qt's end would
// wait for it. It is taken out of them again (it never ran, so nothing else
// knows it; the thread object and its piece are left as they are).
bool TakeBackUnstartedThreads(QThreadPool* pool) {
  auto* books = static_cast<QThreadPoolPrivate*>(QObjectPrivate::get(pool));
  const QMutexLocker lock(&books->mutex);
  bool any = false;
  for (auto it = books->allThreads.begin(); it != books->allThreads.end();) {
    // Qt's pool thread derives from QThread alone: its address is the QThread's.
    const QThread* thread = reinterpret_cast<const QThread*>(*it);
    if (!thread->isRunning() && !books->expiredThreads.contains(*it)) {
      it = books->allThreads.erase(it);
      --books->activeThreads;
      any = true;
    } else {
      ++it;
    }
  }
  return any;
}

// Starts the pool's threads one at a time, each held busy until all are
// there, so that every start makes a new one; stops at the first the system
// refuses. Returns how many the pool has for good.
int PreparePaintThreads() {
  QThreadPool* pool = QThreadPool::globalInstance();
  const int wanted = std::clamp(QThread::idealThreadCount(), 1, kMostPaintThreads);
  pool->setExpiryTimeout(-1);
  pool->setMaxThreadCount(wanted);
  // Shared with the pieces, which may still be leaving it when this returns.
  struct THold {
    QSemaphore Started, Released, Done;
  };
  const auto hold = std::make_shared<THold>();
  int made = 0;
  while (made < wanted) {
    pool->start([hold] {
      hold->Started.release();
      hold->Released.acquire();
      hold->Done.release();
    });
    if (TakeBackUnstartedThreads(pool)) break;
    ++made;
  }
  hold->Started.acquire(made);
  hold->Released.release(made);
  hold->Done.acquire(made);
  pool->setMaxThreadCount(std::max(made, 1));
  return made;
}

// Where the display goes away, more than one of Qt's threads may notice at
// once, and each would say so before the first ends the process. The first
// says it and ends the process at once, as Qt would; the others wait for that.
[[noreturn]] void EndForLostDisplay(const std::string& sentence) {
  static std::atomic_flag said = ATOMIC_FLAG_INIT;
  if (!said.test_and_set()) {
    Say(sentence);
    std::fflush(stdout);
    std::_Exit(1);
  }
  for (;;) pause();
}

// While Qt opens the display its complaints are replaced by one clear sentence;
// so they are while it starts the threads the program needs, and where the
// display goes away.
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  const std::string text = message.toStdString();
  if (std::any_of(std::begin(kDisplayLost), std::end(kDisplayLost),
                  [&](std::string_view lead) { return std::string_view(text).starts_with(lead); }))
    EndForLostDisplay(text);
  if (std::string_view(text).starts_with(kThreadRefused)) {
    if (gOpening.PreparingPaintThreads) return;
    if (gOpening.StartingThreads) {
      Say(NoThreads());
      std::_Exit(1);
    }
  }
  if (gOpening.Active) {
    if (type == QtFatalMsg) {
      Say(FailedStart(text));
      std::_Exit(1);
    }
    if (NoteCause(text)) return;
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  }
  if (gPreviousHandler) gPreviousHandler(type, context, message);
}

}  // namespace

void RequireDisplayNamed(int argc, char** argv, const TProgramDescription& program) {
  Remember(argc, argv, program);
  if (PlatformNeedsDisplay() && !DisplayNamed(argc, argv)) {
    Say(gOpening.NoDisplay);
    std::exit(1);
  }
}

std::unique_ptr<QApplication> OpenDisplay(int& argc, char** argv) {
  gPreviousHandler = qInstallMessageHandler(StartupMessageHandler);
  gOpening.Active = true;
  gOpening.StartingThreads = true;
  auto application = std::make_unique<QApplication>(argc, argv);
  gOpening.Active = false;
  // The accessibility bridge starts Qt's D-Bus thread and waits for it to
  // answer: started now rather than with the first control's name, so that
  // where it cannot start the program says so instead of waiting for ever.
  QAccessible::isActive();
  gOpening.StartingThreads = false;
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (QGuiApplication::platformName() == QLatin1String("xcb") && screen && screen->depth() < kLowestPaintableXDepth) {
    Say(UnpaintableDepth(screen->depth()));
    application.reset();
    std::exit(1);
  }
  gOpening.PreparingPaintThreads = true;
  const int paintThreads = PreparePaintThreads();
  gOpening.PreparingPaintThreads = false;
  if (paintThreads == 0) {
    Say(NoThreads());
    application.reset();
    std::exit(1);
  }
  return application;
}

}  // namespace platform
