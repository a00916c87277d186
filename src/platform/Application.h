#pragma once
// TApplication: the program's application object. It starts Qt (or explains
// why it cannot), creates the forms, runs the message loop, pumps messages on
// request, and is the one place where a failing handler is reported.

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Object.h"
#include "ProgramDescription.h"

class QApplication;

namespace platform {

class TForm;
class TEventDispatcher;

class TApplication : public TComponent {
 public:
  // Opens the display. Where none can be opened it prints the program's
  // sentence about it (program.NoDisplayMessage) and ends the process with
  // exit code 1; so it does, with a sentence naming the program and the
  // cause, where the display plugin is not installed or does not start, or
  // where the display's colour depth cannot be painted on.
  TApplication(int& argc, char** argv, const TProgramDescription& program = {});
  ~TApplication() override;

  void Initialize() {}
  std::string Title;

  template <class TFormClass>
  void CreateForm(TFormClass*& reference) {
    reference = new TFormClass(this);
    if (!FMainForm) FMainForm = reference;
  }
  TForm* MainForm() const { return FMainForm; }

  // Runs the message loop until the main form closes; returns the exit code.
  int Run();

  // Handles every event pending at the moment of the call (posted events, also
  // from other threads, window-system input, due timers, socket activity,
  // paints), then returns. When nothing can be pending it returns at once,
  // without entering the kernel (see TEventDispatcher), so a pump costs what
  // its work costs.
  //
  // Any handler may call it, and any handler may run inside it, to any depth:
  // a handler that pumps lets every other handler run nested in its call, and
  // goes on with whatever state they left when the pump returns. An event
  // queued behind the one whose handler pumps is handled inside that pump.
  // Handlers signal each other only through state; nothing here guards
  // against nesting.
  void ProcessMessages();

  // As ProcessMessages; where nothing was pending, first waits for something
  // to arrive, at most until `deadline` (by TClock, Clock.h: in a real run
  // the steady clock). The thread sleeps meanwhile; input is handled the
  // moment it comes.
  void WaitMessages(std::chrono::steady_clock::time_point deadline);
  // The caller has just spent long between two pumps (a frame's refresh):
  // the next pump looks for due timers at once, not only at its next turn.
  void LongStepDone();

  // Ends the message loop for good: Run returns once the handlers running
  // now have returned, also where they pump on meanwhile.
  void Terminate();
  bool Terminated() const { return FTerminated; }

  // The standard error report: a message box with the error's text, unless
  // OnException takes the report instead. Every handler that Qt's events
  // reach and that throws is reported here, and the program goes on.
  void HandleException(const std::string& message) noexcept;
  std::function<void(const std::string& message)> OnException;

  // A message that waits for no answer: a box over the main form, which the
  // person closes when they like while the program goes on. With OnNote set,
  // the message goes there instead.
  void ShowNote(const std::string& message) noexcept;
  std::function<void(const std::string& message)> OnNote;

  // The fonts every control draws with in place of the faces its form stores;
  // set from the program's description at start-up.
  static void SetFontSubstitutes(std::vector<TFontSubstitute> substitutes);
  static const std::vector<TFontSubstitute>& FontSubstitutes();

 private:
  // Where desktops look up the program: its desktop file name and window icon.
  static void SetDesktopIdentity(const std::string& desktopFileName, const std::string& iconPath);
  // After Terminate, called at the end of every pump (Application.cpp).
  // Inline: every pump asks, and before the end the answer is no.
  void KeepEndingTheLoop() const {
    if (FTerminated) InterruptTheLoop();
  }
  void InterruptTheLoop() const;

  std::unique_ptr<QApplication> FQtApplication;
  TForm* FMainForm = nullptr;
  TEventDispatcher* FDispatcher = nullptr;  // owned by Qt; nullptr: Qt's own
  bool FTerminated = false;
};

extern TApplication* Application;

// The error a handler raises when it is given a sender of the wrong kind.
class EInvalidCast : public std::exception {
 public:
  const char* what() const noexcept override { return "Invalid class typecast"; }
};

}  // namespace platform
