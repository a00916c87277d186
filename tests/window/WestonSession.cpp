/*
 * Runs weston as a child process and takes pictures of its output. Both public starts pick a
 * backend and an environment and hand them to Start, which launches the compositor and polls until
 * its socket exists and a first screenshot succeeds. That poll, and Screenshot later, go through
 * Shoot, which runs weston-screenshooter as an ordinary client in the environment from
 * Environment(). Socket, log and raw pictures all lie in the session's temporary runtime folder.
 */
#include "WestonSession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "XSession.h"

namespace window_testing {

// Runs before the members are destroyed, so the compositor has been told to end before FRuntime
// removes the folder with its socket and log.
TWestonSession::~TWestonSession() { EndProcess(FCompositor); }

::testing::AssertionResult TWestonSession::StartHeadless(QSize output, int scale) {
  QStringList backend{"--backend=headless-backend.so"};
  if (scale != 1) backend << QStringLiteral("--scale=%1").arg(scale);
  return Start(QProcessEnvironment::systemEnvironment(), backend, output);
}

::testing::AssertionResult TWestonSession::StartInside(const TXSession& server, QSize output) {
  // The X server's environment carries its DISPLAY, which tells the X11 backend where to open its
  // window.
  return Start(server.Environment(), {"--backend=x11-backend.so", "--output-count=1"}, output);
}

// --debug opens the screenshooter to every client; --no-config keeps the
// user's weston.ini out: the default desktop shell, its panel and launcher.
::testing::AssertionResult TWestonSession::Start(const QProcessEnvironment& environment, const QStringList& backend,
                                                 QSize output) {
  if (!FRuntime.isValid()) return ::testing::AssertionFailure() << "no runtime folder";
  // The XDG rules want a runtime folder that its owner alone can access.
  QFile::setPermissions(FRuntime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QProcessEnvironment own = environment;
  own.insert("XDG_RUNTIME_DIR", FRuntime.path());
  own.remove("WAYLAND_DISPLAY");
  FCompositor.setProcessEnvironment(own);
  FCompositor.setStandardOutputFile(FRuntime.filePath("weston.log"));
  // Appends because standard output goes to the same file; truncating here could wipe what is
  // already logged.
  FCompositor.setStandardErrorFile(FRuntime.filePath("weston.log"), QIODevice::Append);
  FCompositor.start("weston", backend + QStringList{"--no-config", "--use-pixman", "--debug", "--idle-time=0",
                                                    "--socket=" + FSocket,
                                                    QStringLiteral("--width=%1").arg(output.width()),
                                                    QStringLiteral("--height=%1").arg(output.height())});
  if (!FCompositor.waitForStarted(5000)) return ::testing::AssertionFailure() << "weston did not start";
  const qint64 since = QDateTime::currentMSecsSinceEpoch();
  // The limit is checked only between rounds: a shot begun at 9.9 s may still take its own 5 s
  // before the loop ends.
  while (QDateTime::currentMSecsSinceEpoch() - since < 10000) {
    if (FCompositor.state() == QProcess::NotRunning) break;
    // The desktop shell's panel shows once the compositor serves clients.
    if (QFileInfo::exists(FRuntime.filePath(FSocket)) && !Shoot().isEmpty()) return ::testing::AssertionSuccess();
    Sleep(100);
  }
  // Reached on the timeout and also when weston ended early; the last 2000 bytes of the log go
  // into the failure message.
  QFile log(FRuntime.filePath("weston.log"));
  log.open(QIODevice::ReadOnly);
  return ::testing::AssertionFailure() << "weston did not come up within 10 s:\n" << log.readAll().right(2000).toStdString();
}

QProcessEnvironment TWestonSession::Environment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", FRuntime.path());
  environment.insert("WAYLAND_DISPLAY", FSocket);
  environment.insert("XDG_SESSION_TYPE", "wayland");
  // Without DISPLAY a client cannot slip onto an X server instead.
  for (const char* name : {"DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);
  return environment;
}

// The screenshooter writes wayland-screenshot-<time>.png into its working
// folder: it runs in a folder of the session's own, emptied before each shot.
QString TWestonSession::Shoot() const {
  const QString folder = FRuntime.filePath("shots");
  QDir().mkpath(folder);
  QDir shots(folder);
  // With old pictures gone, the first match below is the new shot.
  for (const QString& old : shots.entryList(QDir::Files)) shots.remove(old);
  QProcess shooter;
  shooter.setProcessEnvironment(Environment());
  shooter.setWorkingDirectory(folder);
  shooter.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  shooter.start("weston-screenshooter", {});
  if (!shooter.waitForFinished(5000)) {
    shooter.kill();
    shooter.waitForFinished();
    return {};
  }
  if (shooter.exitStatus() != QProcess::NormalExit || shooter.exitCode() != 0) return {};
  const QStringList taken = shots.entryList({"wayland-screenshot-*.png"}, QDir::Files);
  return taken.isEmpty() ? QString() : shots.filePath(taken.front());
}

QImage TWestonSession::Screenshot(const QString& path) const {
  const QString taken = Shoot();
  EXPECT_FALSE(taken.isEmpty()) << "weston-screenshooter took no picture";
  if (taken.isEmpty()) return {};
  // QFile::rename does not overwrite, so an earlier picture at this path has to go first.
  QFile::remove(path);
  QFile::rename(taken, path);
  return QImage(path).convertToFormat(QImage::Format_RGB32);
}

}  // namespace window_testing
