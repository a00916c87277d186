// Keeping the figure: Ctrl+S saves the drawing area as a PNG through the save
// dialog, Ctrl+C puts it on the clipboard, both exactly as the drawing area's
// pixels are at that moment; a run waits while the dialog is open and goes on
// after it. For the picture and for the vector export (Ctrl+Shift+S, whose
// contents svg_export_test checks) alike, a cancelled dialog or a failed
// write leaves no file behind, and a failure is reported with the path and
// the reason.
//
// The dialog is the real one, answered from a timer as a person would answer
// it (DialogAnswer.h).

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <tuple>

#include "DialogAnswer.h"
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

// A form after start-up with a figure drawn and stopped.
std::unique_ptr<TMainForm> FormWithFigure() {
  auto form = CreateMainForm();
  FallbackStop stop(form.get(), 300);
  form->playClick(nullptr);
  return form;
}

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

// What the keys write through the save dialog: the drawing area as a
// picture, the figure as vectors. Both take the same way to the file.
struct TKeptFile {
  const char* Name;
  int Key;
  Qt::KeyboardModifiers Modifiers;
  const char* Extension;
  QString File(const QString& base) const { return base + "." + Extension; }
};
void PrintTo(const TKeptFile& kind, std::ostream* out) { *out << kind.Name; }

const TKeptFile kKeptFiles[] = {
    {"Picture", Qt::Key_S, Qt::ControlModifier, "png"},
    {"Vectors", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "svg"},
};

class KeptFileDialog : public ::testing::TestWithParam<TKeptFile> {};

TEST_P(KeptFileDialog, ProposesADatedNameInThePicturesFolderInQtsOwnDialog) {
  const TKeptFile& kind = GetParam();
  auto form = FormWithFigure();
  TDialogAnswer answer(Cancel());
  PressAndAnswer(*form, kind.Key, kind.Modifiers, answer);
  const QRegularExpression pattern(QString("^abstract-figure-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.") + kind.Extension + "$");
  EXPECT_TRUE(pattern.match(answer.ProposedName()).hasMatch()) << answer.ProposedName().toStdString();
  const QString pictures = QDir::home().filePath("Pictures");
  const QString expected = QDir(pictures).exists() ? pictures : QDir::homePath();
  EXPECT_EQ(QDir(answer.Directory()).canonicalPath(), QDir(expected).canonicalPath());
  EXPECT_FALSE(answer.Native());
}

TEST_P(KeptFileDialog, CancelWritesNothing) {
  const TKeptFile& kind = GetParam();
  auto form = FormWithFigure();
  ErrorReports errors;
  QTemporaryDir folder;
  TDialogAnswer answer([&](QFileDialog& dialog) {
    dialog.selectFile(folder.filePath(kind.File("figure")));
    Cancel()(dialog);
  });
  PressAndAnswer(*form, kind.Key, kind.Modifiers, answer);
  EXPECT_EQ(answer.Dialogs(), 1);
  EXPECT_TRUE(FilesIn(folder.path()).isEmpty());
  EXPECT_TRUE(errors.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeptFileDialog, ::testing::ValuesIn(kKeptFiles),
                         [](const auto& info) { return std::string(info.param.Name); });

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
  // Prepares the failure in `folder` for a file called `name`; returns the
  // path to choose, or an empty string when the failure cannot be made on
  // this machine.
  QString (*Prepare)(const QTemporaryDir& folder, TFullFilesystem& full, const QString& name);
  const char* ExistingFile;  // a file at the path beforehand, which must survive unchanged; or null
};
void PrintTo(const TFailureCase& row, std::ostream* out) { *out << row.Name; }

QString ParentIsAFile(const QTemporaryDir& folder, TFullFilesystem&, const QString& name) {
  QFile plain(folder.filePath("plain"));
  plain.open(QIODevice::WriteOnly);
  plain.write("not a folder");
  return folder.filePath("plain/" + name);
}

QString FullDisk(const QTemporaryDir& folder, TFullFilesystem& full, const QString& name) {
  const QString mountPoint = folder.filePath("small");
  QDir().mkpath(mountPoint);
  if (!full.Mount(mountPoint)) return {};
  QFile existing(mountPoint + "/" + name);
  existing.open(QIODevice::WriteOnly);
  existing.write("the old figure");
  existing.close();
  EXPECT_TRUE(full.Fill());
  return mountPoint + "/" + name;
}

const TFailureCase kFailureCases[] = {
    {"FolderIsARegularFile", ParentIsAFile, nullptr},
    {"DiskFullKeepsTheOldFile", FullDisk, "the old figure"},
};

class KeptFileFailure : public ::testing::TestWithParam<std::tuple<TKeptFile, TFailureCase>> {};

TEST_P(KeptFileFailure, IsReportedWithPathAndReasonAndLeavesNoFile) {
  const auto& [kind, row] = GetParam();
  QTemporaryDir folder;
  TFullFilesystem full;  // unmounted before its folder goes
  const QString path = row.Prepare(folder, full, kind.File("figure"));
  if (path.isEmpty()) GTEST_SKIP() << "a full filesystem cannot be mounted here";
  const QString parent = QFileInfo(path).absolutePath();
  const QStringList before = FilesIn(parent);
  auto form = FormWithFigure();
  ErrorReports errors;
  TDialogAnswer answer(ChooseFile(path));
  PressAndAnswer(*form, kind.Key, kind.Modifiers, answer);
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

INSTANTIATE_TEST_SUITE_P(Writes, KeptFileFailure,
                         ::testing::Combine(::testing::ValuesIn(kKeptFiles), ::testing::ValuesIn(kFailureCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
                         });

TEST(CopyPicture, PutsThePixelsOfTheDrawingAreaOnTheClipboard) {
  auto form = FormWithFigure();
  QGuiApplication::clipboard()->clear();
  const QImage expected = SurfaceCopy(form->pb->Surface());
  PostKey(form->Widget(), Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }, 3000));
  EXPECT_TRUE(SamePixels(QGuiApplication::clipboard()->image(), expected));
}

}  // namespace
