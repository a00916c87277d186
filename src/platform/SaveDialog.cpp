#include "SaveDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "QtSupport.h"

namespace platform {

// Qt's own dialog rather than one of the desktop's toolkit: it runs on the
// program's event loop like every other window of the program, whichever
// event dispatcher that loop uses, and behaves the same on every desktop.
bool TSaveDialog::Execute() {
  QFileDialog dialog(QApplication::activeWindow(), ToQString(Title));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDirectory(ToQString(InitialDir));
  if (!Filter.empty()) dialog.setNameFilter(ToQString(Filter));
  if (!DefaultExt.empty()) dialog.setDefaultSuffix(ToQString(DefaultExt));
  dialog.selectFile(ToQString(FileName));
  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  FileName = chosen.first().toStdString();
  return true;
}

std::string PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures.toStdString();
  return QDir::homePath().toStdString();
}

}  // namespace platform
