// Keeping the figure: Ctrl+S saves the drawing area as a PNG through the save
// dialog, Ctrl+C puts it on the clipboard, both exactly as the drawing area's
// pixels are at that moment; a run waits while the dialog is open and goes on
// after it; a cancelled dialog or a failed write leaves no file behind, and
// a failure is reported with the path and the reason.
//
// The dialog is the real one, answered from a timer as a person would answer
// it: the modal dialog is found, given a name, and accepted or rejected.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "MainFormFixture.h"
#include "platform/SaveDialog.h"

using namespace platform;
using namespace testing_support;

namespace {

// The drawing area's pixels as an image, copied.
QImage SurfaceCopy(const TSurface& surface) {
  return QImage(reinterpret_cast<const uchar*>(surface.Pixels()), surface.Width(), surface.Height(),
                qsizetype(surface.Width()) * 4, QImage::Format_RGB32)
      .copy();
}

// Pixels compared as opaque RGB, whatever format the image came in.
::testing::AssertionResult SamePixels(const QImage& actual, const QImage& expected) {
  if (actual.isNull()) return ::testing::AssertionFailure() << "no image";
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "size " << actual.width() << " x " << actual.height() << " instead of "
                                         << expected.width() << " x " << expected.height();
  const QImage a = actual.convertToFormat(QImage::Format_RGB32);
  const QImage e = expected.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if ((a.pixel(x, y) & 0xFFFFFF) != (e.pixel(x, y) & 0xFFFFFF))
        return ::testing::AssertionFailure() << "first difference at (" << x << ", " << y << "): " << std::hex
                                             << a.pixel(x, y) << " instead of " << e.pixel(x, y);
  return ::testing::AssertionSuccess();
}

// Answers the modal dialogs that come up, from a timer: the save dialog by
// `answer`, a question (replace the existing file?) with Yes.
class TDialogAnswer {
 public:
  explicit TDialogAnswer(std::function<void(QFileDialog&)> answer) : FAnswer(std::move(answer)) {
    FTimer.setInterval(5);
    QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
    FTimer.start();
  }

  int Dialogs() const { return FDialogs; }
  QString ProposedName() const { return FProposedName; }
  QString Directory() const { return FDirectory; }
  bool Native() const { return FNative; }

 private:
  void Look() {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* question = qobject_cast<QMessageBox*>(modal)) {
      if (QAbstractButton* yes = question->button(QMessageBox::Yes)) yes->click();
      return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (!dialog || dialog == FLast) return;
    FLast = dialog;
    ++FDialogs;
    const QStringList proposed = dialog->selectedFiles();
    FProposedName = proposed.isEmpty() ? QString() : QFileInfo(proposed.first()).fileName();
    FDirectory = dialog->directory().absolutePath();
    FNative = !dialog->testOption(QFileDialog::DontUseNativeDialog);
    FAnswer(*dialog);
  }

  std::function<void(QFileDialog&)> FAnswer;
  QTimer FTimer;
  QFileDialog* FLast = nullptr;
  int FDialogs = 0;
  QString FProposedName;
  QString FDirectory;
  bool FNative = false;
};

// The dialog closes from the event queue, as after a click, so that a
// question it asks in turn meets a free timer.
std::function<void(QFileDialog&)> ChooseFile(const QString& path) {
  return [path](QFileDialog& dialog) {
    // As a person does it: go to the folder, type the name, press Save.
    const QFileInfo chosen(path);
    dialog.setDirectory(chosen.absolutePath());
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(chosen.fileName());
    QMetaObject::invokeMethod(&dialog, "accept", Qt::QueuedConnection);  // with QFileDialog's own checks
  };
}

std::function<void(QFileDialog&)> Cancel() {
  return [](QFileDialog& dialog) { QMetaObject::invokeMethod(&dialog, "reject", Qt::QueuedConnection); };
}

// A form after start-up with a figure drawn and stopped.
std::unique_ptr<TMainForm> FormWithFigure() {
  auto form = CreateMainForm();
  FallbackStop stop(form.get(), 300);
  form->playClick(nullptr);
  return form;
}

// Presses `key` and pumps until the dialog has been answered and the key's
// handler has returned.
void PressAndAnswer(TMainForm& form, int key, Qt::KeyboardModifiers modifiers, const TDialogAnswer& answer) {
  bool done = false;
  Queue([&] {
    PostKey(form.Widget(), key, modifiers);
    Queue([&] { done = true; });
  });
  ASSERT_TRUE(PumpUntil([&] { return done && answer.Dialogs() > 0 && !QApplication::activeModalWidget(); }, 10000));
}

QStringList FilesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden); }

TEST(SavePicture, WritesThePixelsOfTheDrawingAreaAsPng) {
  auto form = FormWithFigure();
  ErrorReports errors;
  QTemporaryDir folder;
  const QString path = folder.filePath("figure.png");
  const QImage expected = SurfaceCopy(form->pb->Surface());
  TDialogAnswer answer(ChooseFile(path));
  PressAndAnswer(*form, Qt::Key_S, Qt::ControlModifier, answer);
  EXPECT_EQ(answer.Dialogs(), 1);
  EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
  QImage saved(path, "PNG");
  EXPECT_TRUE(SamePixels(saved, expected));
  EXPECT_GT(expected.width(), 100);
  EXPECT_EQ(FilesIn(folder.path()), QStringList{"figure.png"}) << "nothing but the picture is left";
}

TEST(SavePicture, ProposesADatedNameInThePicturesFolderInQtsOwnDialog) {
  auto form = FormWithFigure();
  TDialogAnswer answer(Cancel());
  PressAndAnswer(*form, Qt::Key_S, Qt::ControlModifier, answer);
  const QRegularExpression pattern("^abstract-figure-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.png$");
  EXPECT_TRUE(pattern.match(answer.ProposedName()).hasMatch()) << answer.ProposedName().toStdString();
  const QString pictures = QDir::home().filePath("Pictures");
  const QString expected = QDir(pictures).exists() ? pictures : QDir::homePath();
  EXPECT_EQ(QDir(answer.Directory()).canonicalPath(), QDir(expected).canonicalPath());
  EXPECT_FALSE(answer.Native());
}

TEST(SavePicture, CancelWritesNothing) {
  auto form = FormWithFigure();
  ErrorReports errors;
  QTemporaryDir folder;
  TDialogAnswer answer([&](QFileDialog& dialog) {
    dialog.selectFile(folder.filePath("figure.png"));
    Cancel()(dialog);
  });
  PressAndAnswer(*form, Qt::Key_S, Qt::ControlModifier, answer);
  EXPECT_EQ(answer.Dialogs(), 1);
  EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
  EXPECT_TRUE(errors.Messages().empty());
}

// The key comes in a pump of the run; the run draws nothing while the
// dialog is open, and goes on, the same run, once the file is written.
TEST(SavePicture, ARunWaitsWhileTheDialogIsOpenAndGoesOnAfter) {
  auto form = CreateMainForm();
  // A tick of the settle period would end the run.
  ASSERT_TRUE(PumpUntil([&] { return !form->tmr->Enabled(); }, 5000));
  ErrorReports errors;
  QTemporaryDir folder;
  const QString path = folder.filePath("running.png");
  double phaseWhenOpened = 0;
  double phaseBeforeAnswer = 0;
  int depthInDialog = 0;
  QImage surfaceInDialog;
  TDialogAnswer answer([&](QFileDialog& dialog) {
    phaseWhenOpened = form->Phase()[0];
    depthInDialog = form->RunDepth();
    surfaceInDialog = SurfaceCopy(form->pb->Surface());
    PumpFor(150);
    phaseBeforeAnswer = form->Phase()[0];
    ChooseFile(path)(dialog);
  });
  double phaseAfter = 0;
  FallbackStop fallback(form.get(), 20000);
  QueueAfter(50, [&] { PostKey(form->Widget(), Qt::Key_S, Qt::ControlModifier); });
  // Once the dialog has been answered, the run is watched for a while and then stopped.
  QTimer watch;
  watch.setInterval(5);
  double phaseAtAnswer = -1;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (answer.Dialogs() == 0 || QApplication::activeModalWidget()) return;
    if (phaseAtAnswer < 0) {
      phaseAtAnswer = form->Phase()[0];
      return;
    }
    if (form->Phase()[0] > phaseAtAnswer + 0.5) {
      phaseAfter = form->Phase()[0];
      form->SpeedButton50Click(nullptr);
    }
  });
  watch.start();
  form->playClick(nullptr);
  watch.stop();
  EXPECT_FALSE(fallback.Fired());
  EXPECT_EQ(answer.Dialogs(), 1);
  EXPECT_EQ(depthInDialog, 1);
  EXPECT_EQ(phaseBeforeAnswer, phaseWhenOpened) << "the run drew while the dialog was open";
  EXPECT_GT(phaseAfter, phaseWhenOpened) << "the run did not go on after the dialog";
  EXPECT_TRUE(SamePixels(QImage(path, "PNG"), surfaceInDialog));
  EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
}

// A small filesystem, filled to the last byte once it holds the files a test
// puts there first; unmounted with its object.
class TFullFilesystem {
 public:
  bool Mount(const QString& folder) {
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", folder}) != 0) return false;
    FMounted = folder;
    return true;
  }
  // True when not even one more byte fits.
  bool Fill() {
    QFile filler(FMounted + "/filler");
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    while (filler.write("x", 1) == 1) {
    }
    filler.close();
    QFile probe(FMounted + "/probe");
    const bool full = probe.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && probe.write("x", 1) != 1;
    probe.close();
    probe.remove();
    return full;
  }
  ~TFullFilesystem() {
    if (!FMounted.isEmpty()) QProcess::execute("umount", {FMounted});
  }

 private:
  QString FMounted;
};

// Each case makes the write fail for real (tests run as root, so a folder
// without write permission would not do).
struct TFailureCase {
  const char* Name;
  // Prepares the failure in `folder`; returns the path to choose, or an empty
  // string when the failure cannot be made on this machine.
  QString (*Prepare)(const QTemporaryDir& folder, TFullFilesystem& full);
  const char* ExistingFile;  // a file at the path beforehand, which must survive unchanged; or null
};
void PrintTo(const TFailureCase& row, std::ostream* out) { *out << row.Name; }

QString ParentIsAFile(const QTemporaryDir& folder, TFullFilesystem&) {
  QFile plain(folder.filePath("plain"));
  plain.open(QIODevice::WriteOnly);
  plain.write("not a folder");
  return folder.filePath("plain/figure.png");
}

QString FullDisk(const QTemporaryDir& folder, TFullFilesystem& full) {
  const QString mountPoint = folder.filePath("small");
  QDir().mkpath(mountPoint);
  if (!full.Mount(mountPoint)) return {};
  QFile existing(mountPoint + "/figure.png");
  existing.open(QIODevice::WriteOnly);
  existing.write("the old picture");
  existing.close();
  EXPECT_TRUE(full.Fill());
  return mountPoint + "/figure.png";
}

const TFailureCase kFailureCases[] = {
    {"FolderIsARegularFile", ParentIsAFile, nullptr},
    {"DiskFullKeepsTheOldFile", FullDisk, "the old picture"},
};

class SavePictureFailure : public ::testing::TestWithParam<TFailureCase> {};

TEST_P(SavePictureFailure, IsReportedWithPathAndReasonAndLeavesNoFile) {
  const TFailureCase& row = GetParam();
  QTemporaryDir folder;
  TFullFilesystem full;  // unmounted before its folder goes
  const QString path = row.Prepare(folder, full);
  if (path.isEmpty()) GTEST_SKIP() << "a full filesystem cannot be mounted here";
  const QString parent = QFileInfo(path).absolutePath();
  const QStringList before = FilesIn(parent);
  auto form = FormWithFigure();
  ErrorReports errors;
  TDialogAnswer answer(ChooseFile(path));
  PressAndAnswer(*form, Qt::Key_S, Qt::ControlModifier, answer);
  ASSERT_EQ(errors.Messages().size(), 1u);
  const std::string& message = errors.Messages().front();
  EXPECT_NE(message.find(path.toStdString()), std::string::npos) << message;
  EXPECT_GT(message.size(), path.size() + 20) << "a reason follows the path: " << message;
  EXPECT_EQ(FilesIn(parent), before) << "a file was left behind";
  if (row.ExistingFile) {
    QFile existing(path);
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll().toStdString(), row.ExistingFile);
  } else {
    EXPECT_FALSE(QFileInfo::exists(path));
  }
  EXPECT_EQ(form->RunDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(Writes, SavePictureFailure, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CopyPicture, PutsThePixelsOfTheDrawingAreaOnTheClipboard) {
  auto form = FormWithFigure();
  QGuiApplication::clipboard()->clear();
  const QImage expected = SurfaceCopy(form->pb->Surface());
  PostKey(form->Widget(), Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }, 3000));
  EXPECT_TRUE(SamePixels(QGuiApplication::clipboard()->image(), expected));
}

}  // namespace
