// TSaveDialog: the name typed is one file name, taken as it is written, in
// the folder shown. Double quotes are part of the name (Qt's dialog would
// read them as a list of names and keep one); Save stays offered for a name
// longer than the folder takes, so that the writer can say why; a name
// without an extension gets the default one, a folder's name opens the
// folder, and ~ is the home folder. The dialog is answered from a timer as a
// person would answer it: typing into the name field and clicking Save.
#include "RowNames.h"
#include "platform/SaveDialog.h"

#include <gtest/gtest.h>
#include <pwd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <string>
#include <vector>

using namespace platform;

namespace {

using testing_support::PrintTo;

// Answers the dialog: for each text in turn, types it into the name field and
// clicks Save a moment later; once the texts are used up and the dialog is
// still open, cancels it. A question (replace the file?) gets `Reply`.
class TPerson {
 public:
  TPerson(QStringList typed, QMessageBox::StandardButton reply = QMessageBox::Yes)
      : FTyped(std::move(typed)), FReply(reply) {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
    FTimer.start();
  }

  std::vector<bool> SaveOffered;  // at each click
  std::vector<QString> ShownAfter;  // the folder shown after each click, when the dialog stayed open
  QStringList Questions;

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* question = qobject_cast<QMessageBox*>(modal)) {
      Questions << question->text();
      question->button(FReply)->click();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || FClicking) return;
    if (FNext > 0 && ShownAfter.size() < std::size_t(FNext)) ShownAfter.push_back(dialog->directory().absolutePath());
    if (FNext == FTyped.size()) {
      dialog->reject();
      return;
    }
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_TRUE(name && buttons);
    name->setText(FTyped.at(FNext++));
    FClicking = true;
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    // From a timer of its own, so that a question the click asks meets a free one here.
    QTimer::singleShot(50, dialog, [this, save] {
      SaveOffered.push_back(save->isEnabled());
      save->click();
      FClicking = false;
    });
  }

  QStringList FTyped;
  QMessageBox::StandardButton FReply;
  qsizetype FNext = 0;
  bool FClicking = false;
  QTimer FTimer;
};

// A save dialog for PNG pictures showing `folder`.
TSaveDialog DialogIn(const QString& folder) {
  TSaveDialog dialog;
  dialog.Title = "Save picture";
  dialog.InitialDir = folder.toStdString();
  dialog.FileName = "proposed.png";
  dialog.Filter = "PNG picture (*.png)";
  dialog.DefaultExt = "png";
  return dialog;
}

QString HomeOf(const char* user) {
  const passwd* account = getpwnam(user);
  return account ? QFile::decodeName(account->pw_dir) : QString();
}

// A name typed and the path it stands for. In both, {shown} is the folder the
// dialog shows and {other} another folder; `Exists` puts a file at the path
// first (the question to replace it is answered Yes).
struct TNameCase {
  const char* Name;
  QString Typed;
  QString Chosen;
  bool Exists = false;
};

const TNameCase kNameCases[] = {
    {"WithoutExtension", "plain", "{shown}/plain.png"},
    {"WithADot", "name.v2", "{shown}/name.v2"},
    {"QuotedWord", "say \"hi\" twice.png", "{shown}/say \"hi\" twice.png"},
    {"QuotedNamesWithoutExtension", "\"one\" \"two\"", "{shown}/\"one\" \"two\".png"},
    {"QuotedWordThereAlready", "say \"hi\" twice.png", "{shown}/say \"hi\" twice.png", true},
    {"SpacesAround", "  spaced  .png", "{shown}/  spaced  .png"},
    {"InASubfolder", "sub/inner.png", "{shown}/sub/inner.png"},
    {"FullPathElsewhere", "{other}/x.png", "{other}/x.png"},
    {"FullPathToAFileThereAlready", "{other}/old.png", "{other}/old.png", true},
    {"QuotedFullPath", "{other}/say \"hi\" twice.png", "{other}/say \"hi\" twice.png"},
    {"HomeFolder", "~/x.png", QDir::homePath() + "/x.png"},
    {"HomeFolderOfAUser", "~root/x.png", HomeOf("root") + "/x.png"},
    {"TildeOfNoUser", "~no-such-user-here.png", "{shown}/~no-such-user-here.png"},
    {"NameOver255Bytes", QString(252, 'a') + ".png", "{shown}/" + QString(252, 'a') + ".png"},
};

class SaveDialogName : public ::testing::TestWithParam<TNameCase> {};

TEST_P(SaveDialogName, IsTheFileChosen) {
  const TNameCase& row = GetParam();
  QTemporaryDir folder;
  const QString shown = folder.filePath("shown");
  const QString other = folder.filePath("other");
  ASSERT_TRUE(QDir().mkpath(shown + "/sub") && QDir().mkpath(other));
  const auto place = [&](QString text) { return text.replace("{shown}", shown).replace("{other}", other); };
  const QString chosen = place(row.Chosen);
  if (row.Exists) {
    QFile old(chosen);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  }
  const auto files = [&] {
    return QDir(shown).entryList(QDir::Files | QDir::Hidden | QDir::System) +
           QDir(other).entryList(QDir::Files | QDir::Hidden | QDir::System);
  };
  const QStringList before = files();
  TSaveDialog dialog = DialogIn(shown);
  TPerson person({place(row.Typed)});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(QFile::decodeName(dialog.FileName.c_str()), chosen);
  EXPECT_EQ(person.SaveOffered, std::vector<bool>{true});
  EXPECT_EQ(person.Questions.size(), row.Exists ? 1 : 0);
  EXPECT_EQ(files(), before) << "the dialog writes nothing";
}

INSTANTIATE_TEST_SUITE_P(Typed, SaveDialogName, ::testing::ValuesIn(kNameCases), testing_support::RowName());

TEST(SaveDialog, AFolderNameOpensTheFolderAndTheNextNameIsInIt) {
  QTemporaryDir folder;
  const QString shown = folder.filePath("shown");
  ASSERT_TRUE(QDir().mkpath(shown + "/sub \"quoted\""));
  TSaveDialog dialog = DialogIn(shown);
  TPerson person({"sub \"quoted\"", "figure.png"});
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(QFile::decodeName(dialog.FileName.c_str()), shown + "/sub \"quoted\"/figure.png");
  EXPECT_EQ(person.ShownAfter, std::vector<QString>{shown + "/sub \"quoted\""});
  EXPECT_TRUE(person.Questions.isEmpty());
}

TEST(SaveDialog, NoToReplacingAFileKeepsTheDialogOpen) {
  QTemporaryDir folder;
  QFile old(folder.filePath("say \"hi\".png"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  TSaveDialog dialog = DialogIn(folder.path());
  TPerson person({"say \"hi\".png"}, QMessageBox::No);
  EXPECT_FALSE(dialog.Execute()) << "the person cancelled after No";
  ASSERT_EQ(person.Questions.size(), 1);
  EXPECT_TRUE(person.Questions.front().startsWith("say \"hi\".png already exists.")) << person.Questions.front().toStdString();
  EXPECT_EQ(person.ShownAfter, std::vector<QString>{folder.path()});
}

TEST(SaveDialog, NoNameOffersNoSave) {
  QTemporaryDir folder;
  TSaveDialog dialog = DialogIn(folder.path());
  TPerson person({""});
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(person.SaveOffered, std::vector<bool>{false});
}

}  // namespace
