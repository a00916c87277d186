#include "XSession.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace window_testing {

namespace {

constexpr const char* kOpenboxDefaults = "/etc/xdg/openbox/rc.xml";
// The same folder and numbers as scripts/lib/x-server.sh's.
constexpr const char* kDisplayLocks = "/tmp/abstract-generator-displays";
constexpr int kFirstDisplayNumber = 100;
constexpr int kDisplayNumbers = 900;

qint64 Now() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

void EndProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  ::kill(pid_t(process.processId()), SIGCONT);  // a paused one cannot end
  process.terminate();
  if (!process.waitForFinished(2000)) {
    process.kill();
    process.waitForFinished(2000);
  }
}

TXSession::TXSession(TXSessionOptions options) : FOptions(options) {}

TXSession::~TXSession() {
  if (FConnection) xcb_disconnect(FConnection);
  EndProcess(FFocusHolder);
  EndProcess(FWindowManager);
  EndProcess(FServer);
}

// A display number is claimed as scripts/lib/x-server.sh claims it: by a lock
// in kDisplayLocks that the server inherits and holds to its very end, so no
// other of these servers starts on a number whose server still runs or is
// still ending (one that does can lose its socket to the ending one's
// clean-up and then refuse clients). A number another server holds is
// skipped. The server writes its number to its output once it accepts
// clients.
::testing::AssertionResult TXSession::Start() {
  const QString screen = QStringLiteral("%1x%2x24").arg(FOptions.Screen.width()).arg(FOptions.Screen.height());
  FServer.setProcessChannelMode(QProcess::SeparateChannels);
  FServer.setStandardErrorFile(FFolder.filePath("xvfb.log"));
  if (::mkdir(kDisplayLocks, 01777) == 0) ::chmod(kDisplayLocks, 01777);
  const int first = int(QRandomGenerator::global()->bounded(kDisplayNumbers));
  for (int i = 0, busy = 0; i < kDisplayNumbers && busy < 20; ++i) {
    const int number = kFirstDisplayNumber + (first + i) % kDisplayNumbers;
    const QByteArray lockPath = QByteArray(kDisplayLocks) + "/" + QByteArray::number(number);
    const int lock = ::open(lockPath.constData(), O_RDONLY | O_CREAT, 0666);
    if (lock < 0) continue;
    ::fchmod(lock, 0666);  // for the servers of other users too; refused where another made it
    if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
      ::close(lock);
      continue;
    }
    // Never reset (see scripts/lib/x-server.sh): a reset when the last
    // client leaves drops a client that is connecting meanwhile.
    FServer.start("Xvfb", {":" + QString::number(number), "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp",
                           "-noreset"});
    const bool started = FServer.waitForStarted(5000);
    ::close(lock);  // the server holds it now
    if (!started) return ::testing::AssertionFailure() << "Xvfb did not start";
    QByteArray output;
    const qint64 since = Now();
    while (!output.contains('\n') && Now() - since < 10000) {
      FServer.waitForReadyRead(200);
      output += FServer.readAllStandardOutput();
      if (FServer.state() == QProcess::NotRunning) break;
    }
    if (output.trimmed() == QByteArray::number(number)) {
      FDisplay = ":" + QString::number(number);
      return FOptions.WindowManager ? StartWindowManager() : ::testing::AssertionSuccess();
    }
    EndProcess(FServer);
    QFile log(FFolder.filePath("xvfb.log"));
    const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    if (!said.contains("server already running") && !said.contains("Server is already active"))
      return ::testing::AssertionFailure() << "Xvfb gave no display number: " << said.toStdString();
    ++busy;
  }
  return ::testing::AssertionFailure() << "Xvfb found no free display number";
}

::testing::AssertionResult TXSession::StartWindowManager() {
  if (auto launched = LaunchWindowManager(); !launched) return launched;
  // Ready once it has announced itself on the root window and had time to
  // finish its start-up: stopped and continued before that, openbox ends on
  // an interrupted read from the server.
  const qint64 since = Now();
  while (Now() - since < 10000) {
    if (Run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).Output.contains("window id")) {
      Sleep(500);
      return WindowManagerRunning() ? ::testing::AssertionSuccess()
                                    : ::testing::AssertionFailure() << "openbox ended during its start-up";
    }
    Sleep(50);
  }
  return ::testing::AssertionFailure() << "openbox did not take over the screen within 10 s";
}

::testing::AssertionResult TXSession::LaunchWindowManager() {
  if (FWindowManager.state() != QProcess::NotRunning) return ::testing::AssertionFailure() << "openbox runs already";
  QStringList arguments;
  if (!FOptions.FocusNewWindows) {
    QFile defaults(kOpenboxDefaults);
    if (!defaults.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "no " << kOpenboxDefaults;
    QByteArray config = defaults.readAll();
    if (!config.contains("<focusNew>yes</focusNew>"))
      return ::testing::AssertionFailure() << kOpenboxDefaults << " has no <focusNew>yes</focusNew>";
    config.replace("<focusNew>yes</focusNew>", "<focusNew>no</focusNew>");
    QFile own(FFolder.filePath("rc.xml"));
    if (!own.open(QIODevice::WriteOnly) || own.write(config) != config.size())
      return ::testing::AssertionFailure() << "cannot write " << own.fileName().toStdString();
    arguments << "--config-file" << own.fileName();
  }
  FWindowManager.setProcessEnvironment(Environment());
  FWindowManager.setStandardOutputFile(FFolder.filePath("openbox.log"));
  FWindowManager.setStandardErrorFile(FFolder.filePath("openbox.log"), QIODevice::Append);
  FWindowManager.start("openbox", arguments);
  if (!FWindowManager.waitForStarted(5000)) return ::testing::AssertionFailure() << "openbox did not start";
  return ::testing::AssertionSuccess();
}

// The server tells every client the union of all clients' event masks on a
// window, so the redirection shows on the root without being taken from
// openbox. From then on the server hands openbox every request to map a
// window; openbox reads them during the rest of its start-up, before its
// look at the windows already there. Whether it survives being stopped
// there (it ends on an interrupted read at other points of its start-up)
// is the caller's to check once it has resumed it.
::testing::AssertionResult TXSession::LaunchWindowManagerAndStopItAsItTakesTheScreen() {
  xcb_connection_t* connection = Connection();
  if (!connection) return ::testing::AssertionFailure() << "no connection to " << FDisplay.toStdString();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  if (auto launched = LaunchWindowManager(); !launched) return launched;
  const qint64 since = Now();
  while (Now() - since < 10000) {
    const std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, root), nullptr), &std::free);
    if (!attributes) return ::testing::AssertionFailure() << "the root window's attributes could not be read";
    if (attributes->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) {
      PauseWindowManager();
      return ::testing::AssertionSuccess();
    }
    if (!WindowManagerRunning()) return ::testing::AssertionFailure() << "openbox ended before it took the screen";
  }
  return ::testing::AssertionFailure() << "openbox did not take the screen within 10 s";
}

QProcessEnvironment TXSession::Environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("DISPLAY", FDisplay);
  for (const char* name : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) environment.remove(name);
  return environment;
}

TCommandResult TXSession::Run(const QString& program, const QStringList& arguments, int timeoutMilliseconds) const {
  return RunCommandIn(Environment(), program, arguments, timeoutMilliseconds);
}

bool TXSession::WindowManagerRunning() const { return FWindowManager.state() == QProcess::Running; }

// A process that has ended has the number 0, which kill() takes for the
// test's own process group.
void TXSession::PauseWindowManager() const {
  if (WindowManagerRunning()) ::kill(pid_t(FWindowManager.processId()), SIGSTOP);
}
void TXSession::ResumeWindowManager() const {
  if (WindowManagerRunning()) ::kill(pid_t(FWindowManager.processId()), SIGCONT);
}

// The holder counts once openbox has mapped it. xdotool's own wait for an
// activation (windowactivate --sync) gives up at once while the root window
// has no _NET_ACTIVE_WINDOW, which openbox sets only at its first activation,
// and the check then raced openbox: so the activation is waited for here.
::testing::AssertionResult TXSession::GiveFocusToAnotherWindow() {
  FFocusHolder.setProcessEnvironment(Environment());
  FFocusHolder.start("xmessage", {"-name", "focus-holder", "-geometry", "+40+40", "holding the focus"});
  if (!FFocusHolder.waitForStarted(5000)) return ::testing::AssertionFailure() << "xmessage did not start";
  const TCommandResult found =
      Run("xdotool", {"search", "--sync", "--onlyvisible", "--classname", "focus-holder"}, 10000);
  const QString window = found.Output.section('\n', 0, 0).trimmed();
  if (window.isEmpty()) return ::testing::AssertionFailure() << "the focus holder's window did not appear";
  const qint64 since = Now();
  while (Now() - since < 5000) {
    Run("xdotool", {"windowactivate", window});
    for (int check = 0; check < 10; ++check, Sleep(50))
      if (FocusedWindow() == window) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the focus holder " << window.toStdString()
                                       << " did not get the focus within 5 s; it is with "
                                       << FocusedWindow().toStdString();
}

QString TXSession::FocusedWindow() const { return Run("xdotool", {"getactivewindow"}).Output.trimmed(); }

void TXSession::SetMaximised(const QString& window, bool maximised) const {
  xcb_connection_t* connection = Connection();
  if (!connection) return;
  const auto atom = [&](const char* name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  };
  bool converted = false;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = xcb_window_t(window.toUInt(&converted, 0));
  message.type = atom("_NET_WM_STATE");
  message.data.data32[0] = maximised ? 1 : 0;  // add or remove
  message.data.data32[1] = atom("_NET_WM_STATE_MAXIMIZED_HORZ");
  message.data.data32[2] = atom("_NET_WM_STATE_MAXIMIZED_VERT");
  message.data.data32[3] = 1;  // from a program
  ASSERT_TRUE(converted) << "window id " << window.toStdString();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
}

QRect TXSession::Geometry(const QString& window) const {
  xcb_connection_t* connection = Connection();
  bool converted = false;
  const auto id = xcb_window_t(window.toUInt(&converted, 0));
  if (!connection || !converted) return {};
  const std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
  if (!geometry) return {};
  const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> place(
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0),
                                      nullptr),
      &std::free);
  if (!place) return {};
  return QRect(place->dst_x, place->dst_y, geometry->width, geometry->height);
}

QImage TXSession::Screenshot(const QString& path) const {
  const TCommandResult result = Run("import", {"-window", "root", path});
  EXPECT_EQ(result.ExitCode, 0) << "import -window root " << path.toStdString();
  return QImage(path).convertToFormat(QImage::Format_RGB32);
}

xcb_connection_t* TXSession::Connection() const {
  if (!FConnection) {
    FConnection = xcb_connect(FDisplay.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(FConnection)) {
      xcb_disconnect(FConnection);
      FConnection = nullptr;
      ADD_FAILURE() << "cannot connect to the X server " << FDisplay.toStdString();
    }
  }
  return FConnection;
}

// The root window's pixels: 24 bits of depth in 32 bits a pixel, blue in the
// lowest byte, as QImage's RGB32 holds them on a little-endian machine.
QImage TXSession::Grab() const {
  xcb_connection_t* connection = Connection();
  if (!connection) return {};
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const int width = screen->width_in_pixels;
  const int height = screen->height_in_pixels;
  const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
      xcb_get_image_reply(connection,
                          xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, std::uint16_t(width),
                                        std::uint16_t(height), ~0u),
                          nullptr),
      &std::free);
  if (!reply || reply->depth != 24 || xcb_get_image_data_length(reply.get()) != width * height * 4 ||
      xcb_get_setup(connection)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) {
    ADD_FAILURE() << "the X server gave no 24-bit picture of its screen";
    return {};
  }
  QImage image(width, height, QImage::Format_RGB32);
  const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    const std::uint32_t* from = data + std::size_t(y) * std::size_t(width);
    for (int x = 0; x < width; ++x) row[x] = 0xFF000000u | from[x];  // opaque, whatever the pad byte holds
  }
  return image;
}

}  // namespace window_testing
