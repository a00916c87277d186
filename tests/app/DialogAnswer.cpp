/*
 * Lets a test press a key that opens a modal dialog: a repeating timer finds the dialog while it
 * is open, records what it proposed and runs the test's answer, and PressAndAnswer pumps events
 * until no modal widget is left.
 */
#include "DialogAnswer.h"
#include "driver/Events.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include "MainFormFixture.h"

namespace testing_support {

using namespace std::chrono_literals;

TDialogAnswer::TDialogAnswer(std::function<void(QFileDialog&)> answer) : FAnswer(std::move(answer)) {
  FTimer.setInterval(5);
  QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
  FTimer.start();
}

void TDialogAnswer::Look() {
  QWidget* modal = QApplication::activeModalWidget();
  // A question asked by the file dialog is the active modal widget while it is open, so it is
  // handled here and not counted in FDialogs.
  if (auto* question = qobject_cast<QMessageBox*>(modal)) {
    if (QAbstractButton* yes = question->button(QMessageBox::Yes)) yes->click();
    return;
  }
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  // ChooseFile and Cancel only queue the closing, so a later tick can meet the same dialog; FLast
  // keeps it from being answered twice.
  if (!dialog || dialog == FLast) return;
  FLast = dialog;
  ++FDialogs;
  // Read before FAnswer runs, since that may change the name and folder.
  const QStringList proposed = dialog->selectedFiles();
  FProposedName = proposed.isEmpty() ? QString() : QFileInfo(proposed.first()).fileName();
  FDirectory = dialog->directory().absolutePath();
  FNative = !dialog->testOption(QFileDialog::DontUseNativeDialog);
  FAnswer(*dialog);
}

std::function<void(QFileDialog&)> ChooseFile(const QString& path) {
  return [path](QFileDialog& dialog) {
    const QFileInfo chosen(path);
    dialog.setDirectory(chosen.absolutePath());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    // A failure returns from the lambda here, before accept is queued.
    ASSERT_NE(name, nullptr);
    name->setText(chosen.fileName());
    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);  // with QFileDialog's own checks
  };
}

std::function<void(QFileDialog&)> Cancel() {
  return [](QFileDialog& dialog) { QMetaObject::invokeMethod(&dialog, "reject", Qt::QueuedConnection); };
}

void PressAndAnswer(TMainForm& form, int key, Qt::KeyboardModifiers modifiers, const TDialogAnswer& answer) {
  bool done = false;
  driver::Queue([&] {
    driver::PostKey(form.Widget(), key, modifiers);
    driver::Queue([&] { done = true; });
  });
  // Requiring a counted dialog makes a key that opens none fail after 10 seconds.
  ASSERT_TRUE(
      driver::PumpUntil([&] { return done && answer.Dialogs() > 0 && !QApplication::activeModalWidget(); }, 10s));
}

QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

}  // namespace testing_support
