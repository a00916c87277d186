/*
 * Shows a modal Qt file dialog set up from the public fields and hands back the first path chosen.
 */
#include "OpenDialog.h"

#include <QApplication>
#include <QFileDialog>

#include "QtSupport.h"

namespace platform {

bool TOpenDialog::Execute() {
  QFileDialog dialog(QApplication::activeWindow(), ToQString(Title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  if (!InitialDir.empty()) dialog.setDirectory(ToQString(InitialDir));
  // "A (*.png);;B (*)" becomes two filters; an empty Filter leaves Qt's default.
  if (!Filter.empty()) dialog.setNameFilters(ToQString(Filter).split(QStringLiteral(";;")));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  // Accepted without a file counts as cancelled; FileName keeps its earlier value.
  if (chosen.isEmpty()) return false;
  FileName = chosen.first().toStdString();
  return true;
}

}  // namespace platform
