#include "Application.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPalette>

#include <cstdio>

#include "Clock.h"
#include "DisplayOpening.h"
#include "EventDispatcher.h"
#include "Form.h"
#include "QtSupport.h"
#include "Settings.h"
#include "raster/Color.h"

namespace platform {

TApplication* Application = nullptr;

namespace {

std::vector<TFontSubstitute> gFontSubstitutes;

// System colours follow the desktop's palette.
void TakeSystemColors() {
  const QPalette palette = QGuiApplication::palette();
  auto take = [&](int index, QPalette::ColorRole role) {
    const QColor color = palette.color(QPalette::Active, role);
    SetSystemColor(index, RGB(color.red(), color.green(), color.blue()));
  };
  take(15, QPalette::Button);
  take(16, QPalette::Dark);
  take(20, QPalette::Light);
  take(8, QPalette::WindowText);
}

}  // namespace

TApplication::TApplication(int& argc, char** argv, const TProgramDescription& program)
    : TComponent(nullptr), Title(program.Name) {
  RequireDisplayNamed(argc, argv, program);
  FDispatcher = TEventDispatcher::Install();
  // Dialogs are Qt's own: a desktop's native ones (GTK) would need GLib's
  // main loop on this thread, which the dispatcher does without.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  FQtApplication = OpenDisplay(argc, argv);
  if (!program.Name.empty()) QApplication::setApplicationName(ToQString(program.Name));
  if (!program.Version.empty()) QApplication::setApplicationVersion(ToQString(program.Version));
  SetSettingsName(program.SettingsName);
  SetFontSubstitutes(program.Fonts);
  if (!program.DesktopId.empty()) SetDesktopIdentity(program.DesktopId, program.IconPath);
  TakeSystemColors();
  Application = this;
}

TApplication::~TApplication() {
  DestroyComponents();
  if (Application == this) Application = nullptr;
  FQtApplication.reset();
}

int TApplication::Run() {
  if (FTerminated) return 0;
  return QApplication::exec();
}

// Posted events are sent first and explicitly where Qt's own dispatcher runs:
// the GLib one only sends them when something was posted since its last pass,
// so a pump nested in a handler of a posted event would otherwise skip those
// already waiting. Ours sends them in every pass it makes.
void TApplication::ProcessMessages() {
  if (FDispatcher) {
    FDispatcher->processEvents(QEventLoop::AllEvents);
  } else {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  KeepEndingTheLoop();
}

// Qt ends its message loop by marking it to end and interrupting the pass it
// is in, which then returns instead of waiting for input. But every pass
// begins by clearing the interruption, so a pump nested in a handler of that
// pass uses it up: once the handler returned, the loop's pass would wait for
// input that a closed program never gets, and the program would not end
// until something unrelated woke it. Once the program has ended, each pump
// leaves the interruption in place for the pass it is nested in.
void TApplication::InterruptTheLoop() const {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->interrupt();
}

namespace {

// Ends a wait for events: its tick only has to wake the dispatcher.
class TWakeAt : public QObject {
 public:
  explicit TWakeAt(int milliseconds) : FId(startTimer(milliseconds, Qt::PreciseTimer)) {}
  ~TWakeAt() override { killTimer(FId); }

 protected:
  void timerEvent(QTimerEvent*) override {}

 private:
  int FId;
};

}  // namespace

void TApplication::WaitMessages(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
  if (left.count() <= 0) {
    ProcessMessages();
    return;
  }
  {
    TWakeAt wake(int(left.count()));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  KeepEndingTheLoop();
}

void TApplication::LongStepDone() {
  if (FDispatcher) FDispatcher->LongStepDone();
}

void TApplication::Terminate() {
  FTerminated = true;
  QCoreApplication::quit();
}

namespace {

// A message as a person reads it: a sentence, ending in a full stop.
QString Sentence(const std::string& message) {
  std::string text = message;
  if (!text.empty() && text.back() != '.') text += '.';
  return ToQString(text);
}

}  // namespace

void TApplication::HandleException(const std::string& message) noexcept {
  try {
    if (OnException) {
      OnException(message);
      return;
    }
    QMessageBox::critical(QApplication::activeWindow(), ToQString(Title), Sentence(message));
  } catch (...) {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void TApplication::ShowNote(const std::string& message) noexcept {
  try {
    if (OnNote) {
      OnNote(message);
      return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, ToQString(Title), Sentence(message), QMessageBox::Ok,
                                FMainForm ? FMainForm->Widget() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
  } catch (...) {
    std::fprintf(stderr, "%s\n", message.c_str());
  }
}

void TApplication::SetFontSubstitutes(std::vector<TFontSubstitute> substitutes) {
  gFontSubstitutes = std::move(substitutes);
}

const std::vector<TFontSubstitute>& TApplication::FontSubstitutes() { return gFontSubstitutes; }

void TApplication::SetDesktopIdentity(const std::string& desktopFileName, const std::string& iconPath) {
  QGuiApplication::setDesktopFileName(ToQString(desktopFileName));
  // A scalable icon lists no fixed sizes; what counts is whether it renders.
  // A program built without the icon takes the desktop theme's.
  QIcon icon;
  if (QFile::exists(ToQString(iconPath))) icon = QIcon(ToQString(iconPath));
  if (icon.pixmap(QSize(64, 64)).isNull()) icon = QIcon::fromTheme(ToQString(desktopFileName));
  if (!icon.isNull()) QApplication::setWindowIcon(icon);
}

}  // namespace platform
