#pragma once
// A private Wayland compositor (weston) for one test: headless, with no input
// seat, so that nothing is ever activated; or on an X server through weston's
// X11 backend, whose window's pointer and keyboard are the seat. Its own
// runtime folder and socket; everything it started ends with it.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ProgramWindow.h"

namespace window_testing {

class TXSession;

class TWestonSession {
 public:
  TWestonSession() = default;
  ~TWestonSession();
  TWestonSession(const TWestonSession&) = delete;
  TWestonSession& operator=(const TWestonSession&) = delete;

  // An output of `output` units, at `scale` screen pixels per unit: its
  // screenshots have `scale` times as many pixels each way.
  ::testing::AssertionResult StartHeadless(QSize output, int scale = 1);
  // Its output is a window at the top-left of the X server's screen.
  ::testing::AssertionResult StartInside(const TXSession& server, QSize output);

  // For a client of this compositor: its runtime folder and socket, a Wayland
  // session, no X display, Qt's default platform.
  QProcessEnvironment Environment() const;
  // The compositor's output, through its screenshooter.
  QImage Screenshot(const QString& path) const;

 private:
  ::testing::AssertionResult Start(const QProcessEnvironment& environment, const QStringList& backend, QSize output);
  // Takes a screenshot in the session's own folder: the file, or empty.
  QString Shoot() const;

  QTemporaryDir FRuntime;
  QString FSocket = QStringLiteral("ag-test");
  QProcess FCompositor;
};

}  // namespace window_testing
