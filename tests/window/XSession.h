#pragma once
// A private X server (Xvfb) for one test, with or without a window manager
// (openbox), which the test may pause and resume, configure not to focus
// new windows, or start later itself. Everything it started ends with it.

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#include <gtest/gtest.h>

struct xcb_connection_t;

#include "ProgramWindow.h"

namespace window_testing {

struct TXSessionOptions {
  bool WindowManager = true;  // started, and ready, with the server
  bool FocusNewWindows = true;  // openbox's focusNew
  QSize Screen{1600, 1000};
};

class TXSession {
 public:
  explicit TXSession(TXSessionOptions options = {});
  ~TXSession();
  TXSession(const TXSession&) = delete;
  TXSession& operator=(const TXSession&) = delete;

  ::testing::AssertionResult Start();
  const QString& Display() const { return FDisplay; }
  // For a program on this server: DISPLAY set, no Wayland, Qt's default platform.
  QProcessEnvironment Environment() const;
  TCommandResult Run(const QString& program, const QStringList& arguments, int timeoutMilliseconds = 10000) const;

  // Starts openbox on a server that has none and returns at once, without
  // waiting for it to take the screen.
  ::testing::AssertionResult LaunchWindowManager();
  // Starts openbox and stops it the moment it has taken the screen's
  // substructure redirection (so the server hands every request to map a
  // window to it), before it has looked at the windows already there.
  ::testing::AssertionResult LaunchWindowManagerAndStopItAsItTakesTheScreen();
  bool WindowManagerRunning() const;
  void PauseWindowManager() const;
  void ResumeWindowManager() const;
  // Opens a small window of another program and gives it the focus.
  ::testing::AssertionResult GiveFocusToAnotherWindow();
  // The window that has the input focus, as xdotool names it.
  QString FocusedWindow() const;
  // Asks the window manager to maximise a window or restore it, as a
  // program does for its own window (_NET_WM_STATE).
  void SetMaximised(const QString& window, bool maximised) const;
  // A window's place on the screen and its size; empty if there is none.
  QRect Geometry(const QString& window) const;

  // The whole screen.
  QImage Screenshot(const QString& path) const;
  // The whole screen straight from the server, kept in memory: a few
  // milliseconds where a screenshot takes a good part of 100 ms.
  QImage Grab() const;

 private:
  ::testing::AssertionResult StartWindowManager();
  // A connection of the test's own to the server, opened on first use.
  xcb_connection_t* Connection() const;

  TXSessionOptions FOptions;
  QTemporaryDir FFolder;
  QString FDisplay;
  QProcess FServer;
  QProcess FWindowManager;
  QProcess FFocusHolder;
  mutable xcb_connection_t* FConnection = nullptr;
};

// Ends a child process: asks it to terminate, then kills it.
void EndProcess(QProcess& process);

}  // namespace window_testing
