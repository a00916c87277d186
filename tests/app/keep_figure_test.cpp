// Keeping the figure: Ctrl+S saves the drawing area as a PNG through the save
// dialog, Ctrl+C puts it on the clipboard, both exactly as the drawing area's
// pixels are at that moment; a run waits while the dialog is open and goes on
// after it. For the picture and for the vector export (Ctrl+Shift+S, whose
// contents svg_export_test checks) alike, a cancelled dialog or a failed
// write leaves no file behind, and a failure is reported with the path and
// the reason.
//
// The dialog is the real one, answered from a timer as a person would answer
// it (DialogAnswer.h). The name typed is the file written, whatever it holds:
// double quotes, which Qt's dialog would read as a list of names, or as many
// bytes as the folder takes; past that, the message says so.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "DialogAnswer.h"
#include "MainFormFixture.h"
#include "RowNames.h"
#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "driver/FallbackStop.h"
#include "platform/SaveDialog.h"
#include "platform/Settings.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;

namespace {

using testing_support::PrintTo;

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
  driver::FallbackStop stop(form.get(), 300ms);
  form->playClick(nullptr);
  return form;
}

TEST(SavePicture, WritesThePixelsOfTheDrawingAreaAsPng) {
  auto form = FormWithFigure();
  driver::ErrorReports errors;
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
  // Whether `contents` is a whole file of this kind.
  bool IsWhole(const QByteArray& contents) const {
    if (QString(Extension) == "png") return !QImage::fromData(contents, "PNG").isNull();
    return contents.startsWith("<?xml") && contents.endsWith("</svg>\n");
  }
};

const TKeptFile kKeptFiles[] = {
    {"Picture", Qt::Key_S, Qt::ControlModifier, "png"},
    {"Vectors", Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, "svg"},
};

class KeptFileDialog : public ::testing::TestWithParam<TKeptFile> {};

// The name: the time of the frame on show and the formula. The folder: the
// pictures folder until a file has been saved, then the folder of the last.
TEST_P(KeptFileDialog, ProposesADatedNameInThePicturesFolderInQtsOwnDialog) {
  const TKeptFile& kind = GetParam();
  StoreSetting("dialogs/save-folder", "");
  auto form = FormWithFigure();
  TDialogAnswer answer(Cancel());
  PressAndAnswer(*form, kind.Key, kind.Modifiers, answer);
  const QRegularExpression pattern(QString("^abstract-figure-\\d{4}-\\d{2}-\\d{2}-\\d{6}-f%1\\.%2$")
                                       .arg(form->SelectedFormula())
                                       .arg(kind.Extension));
  EXPECT_TRUE(pattern.match(answer.ProposedName()).hasMatch()) << answer.ProposedName().toStdString();
  const QString pictures = QDir::home().filePath("Pictures");
  const QString expected = QDir(pictures).exists() ? pictures : QDir::homePath();
  EXPECT_EQ(QDir(answer.Directory()).canonicalPath(), QDir(expected).canonicalPath());
  EXPECT_FALSE(answer.Native());
}

TEST(KeptFileNames, PictureAndVectorsOfOneFrameShareTheirNameAndTheLastFolder) {
  StoreSetting("dialogs/save-folder", "");
  auto form = FormWithFigure();
  driver::ErrorReports errors;
  QTemporaryDir folder;
  QString pictureName;
  {
    // Gone before the next dialog, which it would answer too.
    TDialogAnswer saved([&](QFileDialog& dialog) {
      pictureName = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
      ChooseFile(folder.filePath("mine.png"))(dialog);
    });
    PressAndAnswer(*form, Qt::Key_S, Qt::ControlModifier, saved);
  }
  QString vectorsName;
  TDialogAnswer exported([&](QFileDialog& dialog) {
    vectorsName = dialog.findChild<QLineEdit*>("fileNameEdit")->text();
    Cancel()(dialog);
  });
  PressAndAnswer(*form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, exported);
  EXPECT_EQ(QDir(exported.Directory()).canonicalPath(), QDir(folder.path()).canonicalPath())
      << "the dialog opens where the last file went";
  EXPECT_TRUE(pictureName.endsWith(".png")) << pictureName.toStdString();
  EXPECT_EQ(QFileInfo(pictureName).completeBaseName().toStdString(), QFileInfo(vectorsName).completeBaseName().toStdString());
  EXPECT_TRUE(errors.Messages().empty());
  StoreSetting("dialogs/save-folder", "");
}

TEST_P(KeptFileDialog, CancelWritesNothing) {
  const TKeptFile& kind = GetParam();
  auto form = FormWithFigure();
  driver::ErrorReports errors;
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

// Goes to `folder`, types `typed` into the name field and, a moment later,
// clicks Save, as a person does. A greyed Save is noted, and the dialog
// cancelled so that the test goes on.
std::function<void(QFileDialog&)> TypeAndSave(const QString& folder, const QString& typed, bool& saveOffered) {
  return [folder, typed, &saveOffered](QFileDialog& dialog) {
    dialog.setDirectory(folder);
    auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(buttons, nullptr);
    name->setText(typed);
    QPushButton* save = buttons->button(QDialogButtonBox::Save);
    // The click comes from a timer of its own, so that a question it asks in
    // turn meets a free answering timer.
    QTimer::singleShot(100, &dialog, [save, &dialog, &saveOffered] {
      saveOffered = save->isEnabled();
      if (saveOffered)
        save->click();
      else
        dialog.reject();
    });
  };
}

TEST_P(KeptFileDialog, ANameThatLinksToAFileWritesThatFileAndLeavesTheLink) {
  const TKeptFile& kind = GetParam();
  QTemporaryDir folder;
  QDir().mkpath(folder.filePath("real"));
  const QString target = folder.filePath("real/" + kind.File("target"));
  QFile old(target);
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  old.write("the old figure");
  old.close();
  const std::filesystem::path link = folder.filePath(kind.File("figure")).toStdString();
  std::filesystem::create_symlink("real/" + kind.File("target").toStdString(), link);
  auto form = FormWithFigure();
  driver::ErrorReports errors;
  bool saveOffered = false;
  TDialogAnswer answer(TypeAndSave(folder.path(), kind.File("figure"), saveOffered));  // replace? Yes
  PressAndAnswer(*form, kind.Key, kind.Modifiers, answer);
  EXPECT_TRUE(saveOffered);
  EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "real/" + kind.File("target").toStdString());
  QFile written(target);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kind.IsWhole(written.readAll()));
  EXPECT_EQ(FilesIn(folder.filePath("real")), QStringList{kind.File("target")}) << "nothing but the file is left";
}

INSTANTIATE_TEST_SUITE_P(Keys, KeptFileDialog, ::testing::ValuesIn(kKeptFiles), testing_support::RowName());

// Names typed into the dialog, each of which must come out as one file of
// exactly that name. In the texts, %1 stands for the extension.
struct TTypedName {
  const char* Name;
  QString Typed;
  // Typed as the whole path into the folder "chosen" while the dialog shows
  // another folder; else typed alone while it shows "chosen".
  bool AsFullPath;
  QString Written;  // the name of the file that must be in "chosen" after
  bool ThereAlready;  // a file of that name is there before (replace? Yes)
};

// The longest name a folder here takes, 255 bytes, in one- and two-byte letters.
const QString kLongestName = QString(251, 'a') + ".%1";
const QString kLongestInTwoByteLetters = QString(125, QChar(0xE9)) + ".%1";  // 254 bytes, 129 letters

const TTypedName kTypedNames[] = {
    {"QuotedWordTypedAsAFullPath", "say \"hi\" twice.%1", true, "say \"hi\" twice.%1", false},
    {"QuotedNamesTypedInTheFolder", "\"one\" \"two\".%1", false, "\"one\" \"two\".%1", false},
    {"QuotedWordWithoutExtension", "say \"hi\" twice", false, "say \"hi\" twice.%1", false},
    {"OneDoubleQuote", "5\" wide.%1", false, "5\" wide.%1", false},
    {"QuotedNameThereAlready", "say \"hi\" twice.%1", false, "say \"hi\" twice.%1", true},
    {"LongestName", kLongestName, false, kLongestName, false},
    {"LongestNameThereAlready", kLongestName, false, kLongestName, true},
    {"LongestNameInTwoByteLetters", kLongestInTwoByteLetters, false, kLongestInTwoByteLetters, false},
};

QString WithExtension(QString text, const TKeptFile& kind) { return text.replace("%1", kind.Extension); }

class KeptFileName : public ::testing::TestWithParam<std::tuple<TKeptFile, TTypedName>> {};

TEST_P(KeptFileName, WritesTheFileTheTypedNameNames) {
  const auto& [kind, row] = GetParam();
  QTemporaryDir folder;
  const QString shown = folder.filePath("shown");
  const QString chosen = folder.filePath("chosen");
  ASSERT_TRUE(QDir().mkpath(shown) && QDir().mkpath(chosen));
  const QString written = WithExtension(row.Written, kind);
  if (row.ThereAlready) {
    QFile old(chosen + "/" + written);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the old figure");
  }
  const QString typed = (row.AsFullPath ? chosen + "/" : QString()) + WithExtension(row.Typed, kind);
  auto form = FormWithFigure();
  driver::ErrorReports errors;
  bool saveOffered = false;
  TDialogAnswer answer(TypeAndSave(row.AsFullPath ? shown : chosen, typed, saveOffered));
  PressAndAnswer(*form, kind.Key, kind.Modifiers, answer);
  EXPECT_TRUE(saveOffered);
  EXPECT_TRUE(errors.Messages().empty()) << errors.Messages().front();
  EXPECT_EQ(FilesIn(chosen), QStringList{written});
  EXPECT_EQ(FilesIn(shown), QStringList{});
  QFile file(chosen + "/" + written);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(kind.IsWhole(file.readAll()));
}

INSTANTIATE_TEST_SUITE_P(Typed, KeptFileName,
                         ::testing::Combine(::testing::ValuesIn(kKeptFiles), ::testing::ValuesIn(kTypedNames)),
                         testing_support::RowName());

// The key comes in a pump of the run; the run draws nothing while the
// dialog is open, and goes on, the same run, once the file is written.
TEST(SavePicture, ARunWaitsWhileTheDialogIsOpenAndGoesOnAfter) {
  auto form = CreateMainForm();
  // A tick of the settle period would end the run.
  ASSERT_TRUE(driver::PumpUntil([&] { return !form->tmr->Enabled(); }, 5s));
  driver::ErrorReports errors;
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
    driver::PumpFor(150ms);
    phaseBeforeAnswer = form->Phase()[0];
    ChooseFile(path)(dialog);
  });
  double phaseAfter = 0;
  driver::FallbackStop fallback(form.get(), 20s);
  driver::QueueAfter(50ms, [&] { driver::PostKey(form->Widget(), Qt::Key_S, Qt::ControlModifier); });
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
  // Makes room for `bytes` again (after Fill), so that a longer write stops partway.
  bool Free(qint64 bytes) {
    QFile filler(FMounted + "/filler");
    return filler.resize(filler.size() - bytes);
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
  // Words the message must hold besides the path: the reason.
  QStringList (*Says)(const QString& path);
};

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

// Room for the start of the file only, one page of the filesystem (with a
// figure drawn, the picture takes some 6 KiB even in the sanitizer build, the
// vectors far more), so that the write stops partway, not at its first byte.
QString DiskFullPartway(const QTemporaryDir& folder, TFullFilesystem& full, const QString& name) {
  const QString path = FullDisk(folder, full, name);
  if (!path.isEmpty()) {
    EXPECT_TRUE(full.Free(4096));
  }
  return path;
}

// One byte more than a folder here takes, in one- and two-byte letters.
QString NameOver255Bytes(const QTemporaryDir& folder, TFullFilesystem&, const QString& name) {
  return folder.filePath(QString(252, 'a') + "." + QFileInfo(name).suffix());
}
QString NameOver255BytesInTwoByteLetters(const QTemporaryDir& folder, TFullFilesystem&, const QString& name) {
  return folder.filePath(QString(130, QChar(0xE9)) + "." + QFileInfo(name).suffix());  // 264 bytes, 134 letters
}

// A link to a file that is not there, in a folder that is.
QString DanglingLink(const QTemporaryDir& folder, TFullFilesystem&, const QString& name) {
  const QString link = folder.filePath(name);
  std::filesystem::create_symlink(("elsewhere-" + name).toStdString(), link.toStdString());
  return link;
}

QStringList SystemWords(int error) { return {QString::fromLocal8Bit(std::strerror(error))}; }

const TFailureCase kFailureCases[] = {
    {"FolderIsARegularFile", ParentIsAFile, nullptr, [](const QString&) { return SystemWords(ENOTDIR); }},
    {"DiskFullKeepsTheOldFile", FullDisk, "the old figure", [](const QString&) { return SystemWords(ENOSPC); }},
    {"DiskFullPartwayKeepsTheOldFile", DiskFullPartway, "the old figure",
     [](const QString&) { return SystemWords(ENOSPC); }},
    {"NameOver255Bytes", NameOver255Bytes, nullptr, [](const QString&) { return QStringList{"256 bytes", "255"}; }},
    {"NameOver255BytesInTwoByteLetters", NameOver255BytesInTwoByteLetters, nullptr,
     [](const QString&) { return QStringList{"264 bytes", "255"}; }},
    {"DanglingLink", DanglingLink, nullptr,
     [](const QString& path) {
       return QStringList{"symbolic link", "\"elsewhere-" + QFileInfo(path).fileName() + "\"", "does not exist"};
     }},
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
  const bool wasALink = QFileInfo(path).isSymLink();
  auto form = FormWithFigure();
  driver::ErrorReports errors;
  bool saveOffered = false;
  TDialogAnswer answer(TypeAndSave(folder.path(), path, saveOffered));
  PressAndAnswer(*form, kind.Key, kind.Modifiers, answer);
  EXPECT_TRUE(saveOffered) << "Save was greyed";
  ASSERT_EQ(errors.Messages().size(), 1u);
  const std::string& message = errors.Messages().front();
  const std::string::size_type named = message.find(path.toStdString());
  ASSERT_NE(named, std::string::npos) << message;
  EXPECT_GT(message.size(), path.size() + 20) << "a reason follows the path: " << message;
  for (const QString& words : row.Says(path))
    EXPECT_NE(message.find(words.toStdString(), named + path.toStdString().size()), std::string::npos)
        << "\"" << words.toStdString() << "\" missing after the path: " << message;
  EXPECT_EQ(FilesIn(parent), before) << "a file was left behind";
  EXPECT_EQ(QFileInfo(path).isSymLink(), wasALink);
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
                         testing_support::RowName());

TEST(CopyPicture, PutsThePixelsOfTheDrawingAreaOnTheClipboard) {
  auto form = FormWithFigure();
  QGuiApplication::clipboard()->clear();
  const QImage expected = SurfaceCopy(form->pb->Surface());
  driver::PostKey(form->Widget(), Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(driver::PumpUntil([] { return !QGuiApplication::clipboard()->image().isNull(); }, 3s));
  EXPECT_TRUE(SamePixels(QGuiApplication::clipboard()->image(), expected));
}

}  // namespace
