#include "XSession.h"

#include <QDateTime>
#include <QFile>
#include <csignal>

namespace window_testing {

namespace {

constexpr const char* kOpenboxDefaults = "/etc/xdg/openbox/rc.xml";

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
  EndProcess(FFocusHolder);
  EndProcess(FWindowManager);
  EndProcess(FServer);
}

// The server picks a free display number itself and writes it to its output
// once it accepts clients.
::testing::AssertionResult TXSession::Start() {
  const QString screen = QStringLiteral("%1x%2x24").arg(FOptions.Screen.width()).arg(FOptions.Screen.height());
  FServer.setProcessChannelMode(QProcess::SeparateChannels);
  FServer.setStandardErrorFile(FFolder.filePath("xvfb.log"));
  FServer.start("Xvfb", {"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
  if (!FServer.waitForStarted(5000)) return ::testing::AssertionFailure() << "Xvfb did not start";
  QByteArray number;
  const qint64 since = Now();
  while (!number.contains('\n') && Now() - since < 10000) {
    FServer.waitForReadyRead(200);
    number += FServer.readAllStandardOutput();
    if (FServer.state() == QProcess::NotRunning) break;
  }
  if (!number.contains('\n')) return ::testing::AssertionFailure() << "Xvfb gave no display number";
  FDisplay = ":" + QString::fromLatin1(number.trimmed());
  return FOptions.WindowManager ? StartWindowManager() : ::testing::AssertionSuccess();
}

::testing::AssertionResult TXSession::StartWindowManager() {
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

void TXSession::PauseWindowManager() const { ::kill(pid_t(FWindowManager.processId()), SIGSTOP); }
void TXSession::ResumeWindowManager() const { ::kill(pid_t(FWindowManager.processId()), SIGCONT); }

::testing::AssertionResult TXSession::GiveFocusToAnotherWindow() {
  FFocusHolder.setProcessEnvironment(Environment());
  FFocusHolder.start("xmessage", {"-name", "focus-holder", "-geometry", "+40+40", "holding the focus"});
  if (!FFocusHolder.waitForStarted(5000)) return ::testing::AssertionFailure() << "xmessage did not start";
  const TCommandResult found = Run("xdotool", {"search", "--sync", "--classname", "focus-holder"}, 10000);
  const QString window = found.Output.section('\n', 0, 0).trimmed();
  if (window.isEmpty()) return ::testing::AssertionFailure() << "the focus holder's window did not appear";
  Run("xdotool", {"windowactivate", "--sync", window});
  if (FocusedWindow() != window)
    return ::testing::AssertionFailure() << "the focus holder did not get the focus: " << FocusedWindow().toStdString();
  return ::testing::AssertionSuccess();
}

QString TXSession::FocusedWindow() const { return Run("xdotool", {"getactivewindow"}).Output.trimmed(); }

QImage TXSession::Screenshot(const QString& path) const {
  const TCommandResult result = Run("import", {"-window", "root", path});
  EXPECT_EQ(result.ExitCode, 0) << "import -window root " << path.toStdString();
  return QImage(path).convertToFormat(QImage::Format_RGB32);
}

}  // namespace window_testing
