#include "SaveDialog.h"

#include <pwd.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "QtSupport.h"

namespace platform {

namespace {

// Qt's dialog, with the name field taken as one file name. Qt reads a name
// with a double quote in it as a list of quoted names ("a" "b") and keeps the
// first, so `say "hi" twice.png` wrote hi.png; and it greys Save, without a
// word, while the name is longer than the folder takes. Here the field's text
// is the name, quotes and all, and Save stays offered for any name, so that
// the writer can say why a name cannot be written.
class TNameDialog : public QFileDialog {
 public:
  TNameDialog(QWidget* parent, const QString& title) : QFileDialog(parent, title) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    FName = findChild<QLineEdit*>("fileNameEdit");
    if (auto* buttons = findChild<QDialogButtonBox*>("buttonBox")) FSave = buttons->button(QDialogButtonBox::Save);
    if (FSave) FSave->installEventFilter(&FKeepSaveOffered);
  }

  // The chosen path, once the dialog was accepted.
  QString Chosen() const { return FChosen; }

  void accept() override {
    const QString typed = FName ? FName->text() : QString();
    // Without a name Save can only mean "open the folder chosen in the list"
    // (a file chosen there puts its name in the field).
    if (typed.isEmpty()) {
      const QStringList selected = selectedFiles();
      if (!selected.isEmpty() && QFileInfo(selected.first()).isDir()) setDirectory(selected.first());
      return;
    }
    QString path = Named();
    const QFileInfo named(path);
    if (named.isDir()) {
      setDirectory(named.absoluteFilePath());
      FName->clear();
      return;
    }
    if (!defaultSuffix().isEmpty() && !named.fileName().contains('.')) path += '.' + defaultSuffix();
    const QFileInfo chosen(path);
    if (chosen.exists() &&
        QMessageBox::warning(this, windowTitle(),
                             QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(chosen.fileName()),
                             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
      return;
    FChosen = path;
    // Not QFileDialog's, which would read the field as a list again.
    QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
  }

 private:
  // Puts Save back each time Qt greys it while the field holds a file name.
  class TKeepSaveOffered : public QObject {
   public:
    explicit TKeepSaveOffered(TNameDialog& dialog) : FDialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::EnabledChange && watched == FDialog.FSave && !FDialog.FSave->isEnabled() &&
          FDialog.NamesAFile())
        FDialog.FSave->setEnabled(true);
      return false;
    }

   private:
    TNameDialog& FDialog;
  };

  bool NamesAFile() const { return FName && !FName->text().isEmpty() && !QFileInfo(Named()).isDir(); }

  // The file or folder the name field names. A file chosen in the list puts
  // its bare name into the field, also when a path typed before led the list
  // to a file in another folder than the one shown: there the list's choice
  // says where the name is.
  QString Named() const {
    const QString typed = FName ? FName->text() : QString();
    const QStringList chosen = selectedFiles();
    if (chosen.size() == 1 && QFileInfo(chosen.first()).fileName() == typed) return chosen.first();
    return PathOf(typed);
  }

  // The typed text in the folder shown, or as it is when it starts at the
  // root. A leading ~ or ~user means a home folder, as in Qt's dialog and a
  // shell, unless a file of that very name is in the folder shown.
  QString PathOf(const QString& typed) const {
    if (QDir::isAbsolutePath(typed)) return typed;
    QString here = directory().absolutePath();
    if (!here.endsWith('/')) here += '/';
    here += typed;
    if (!typed.startsWith('~') || QFileInfo::exists(here)) return here;
    const qsizetype slash = typed.indexOf('/');
    const QString user = typed.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : typed.mid(slash);
    if (user.isEmpty()) return QDir::homePath() + rest;
    const passwd* account = getpwnam(QFile::encodeName(user).constData());
    if (!account || !account->pw_dir) return here;
    return QFile::decodeName(account->pw_dir) + rest;
  }

  QLineEdit* FName = nullptr;
  QPushButton* FSave = nullptr;
  TKeepSaveOffered FKeepSaveOffered{*this};
  QString FChosen;
};

}  // namespace

// Qt's own dialog rather than one of the desktop's toolkit: it runs on the
// program's event loop like every other window of the program, whichever
// event dispatcher that loop uses, and behaves the same on every desktop.
bool TSaveDialog::Execute() {
  TNameDialog dialog(QApplication::activeWindow(), ToQString(Title));
  dialog.setDirectory(ToQString(InitialDir));
  if (!Filter.empty()) dialog.setNameFilter(ToQString(Filter));
  if (!DefaultExt.empty()) dialog.setDefaultSuffix(ToQString(DefaultExt));
  dialog.selectFile(ToQString(FileName));
  if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty()) return false;
  FileName = QFile::encodeName(dialog.Chosen()).toStdString();
  return true;
}

std::string PicturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  if (!pictures.isEmpty() && QDir(pictures).exists()) return pictures.toStdString();
  return QDir::homePath().toStdString();
}

}  // namespace platform
