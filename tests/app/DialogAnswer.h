#pragma once
// The save dialog answered as a person would answer it, from a timer: the
// modal dialog is found, given a name, and accepted or rejected; a question
// it asks in turn (replace the existing file?) is answered Yes.

#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class TMainForm;

namespace testing_support {

// Answers the modal dialogs that come up, from a timer: the save dialog by
// `answer`, a question with Yes.
class TDialogAnswer {
 public:
  explicit TDialogAnswer(std::function<void(QFileDialog&)> answer);

  int Dialogs() const { return FDialogs; }
  QString ProposedName() const { return FProposedName; }
  QString Directory() const { return FDirectory; }
  bool Native() const { return FNative; }

 private:
  void Look();

  std::function<void(QFileDialog&)> FAnswer;
  QTimer FTimer;
  QFileDialog* FLast = nullptr;
  int FDialogs = 0;
  QString FProposedName;
  QString FDirectory;
  bool FNative = false;
};

// Goes to the folder of `path`, types its name and presses Save. The dialog
// closes from the event queue, as after a click, so that a question it asks
// in turn meets a free timer.
std::function<void(QFileDialog&)> ChooseFile(const QString& path);
std::function<void(QFileDialog&)> Cancel();

// Presses `key` and pumps until the dialog has been answered and the key's
// handler has returned.
void PressAndAnswer(TMainForm& form, int key, Qt::KeyboardModifiers modifiers, const TDialogAnswer& answer);

// The files in `folder`, hidden ones included.
QStringList FilesIn(const QString& folder);

}  // namespace testing_support
