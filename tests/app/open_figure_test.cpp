// Figures kept as recipes and brought back: every way out (a PNG saved, an SVG
// exported, the recipe copied as text, a figure file) and every way in (a
// file dropped, named on the command line, pasted) gives the same figure to
// the pixel; what is not a figure changes nothing and says why, once. A
// random figure, presentation and the cycle of figures.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DialogAnswer.h"
#include "MainFormFixture.h"
#include "RowNames.h"
#include "SameBits.h"
#include "driver/ErrorReports.h"
#include "driver/Events.h"
#include "driver/PumpWatch.h"
#include "engine/RandomFigure.h"
#include "export/FigureRecipe.h"
#include "platform/Application.h"
#include "platform/Settings.h"

using namespace platform;
using namespace testing_support;
using namespace std::chrono_literals;
using figure_export::TFigureRecipe;

namespace {

using testing_support::PrintTo;

// Points drawn after the start: past two frame refreshes, so that what the
// drawing area shows is this figure's alone, whatever was drawn before it.
constexpr long kPointsDrawn = 45000;

// A figure unlike the start-up's in every setting.
TFigureRecipe SampleRecipe() {
  TFigureRecipe recipe;
  recipe.Formula = 2;
  recipe.Steps = {4370, 619, 182, 7};
  recipe.Gains = {90, 35, 60, 10};
  recipe.Phases = {0.7853981633974483, 1.25, -3.5e-7, 1e6 + 0.1};
  recipe.Flicker = false;
  recipe.Points = true;
  recipe.FramePoints = 37;
  return recipe;
}

QImage SurfaceCopy(const TSurface& surface) {
  return QImage(reinterpret_cast<const uchar*>(surface.Pixels()), surface.Width(), surface.Height(),
                qsizetype(surface.Width()) * 4, QImage::Format_RGB32)
      .copy();
}

// Runs `start`, which starts a figure; its run is stopped in its first pump,
// so it draws one point. Then kPointsDrawn more, without pumps.
void StartAndDraw(TMainForm& form, const std::function<void()>& start) {
  driver::TPumpWatch stopAtOnce([&form] {
    if (form.RunDepth() > 0) form.SpeedButton50Click(nullptr);
  });
  stopAtOnce.Start();
  start();
  stopAtOnce.Stop();
  ASSERT_TRUE(driver::PumpUntil([&] { return form.RunDepth() == 0; }));
  form.DrawPointsWithoutPumps(kPointsDrawn);
}

struct TDrawn {
  QImage Area;
  QImage Buffer;
  engine::TPhases Phases;
};

TDrawn Drawn(const TMainForm& form) {
  return {SurfaceCopy(form.pb->Surface()), SurfaceCopy(form.Buffer()->Surface()), form.Phase()};
}


// A drop of local files on the form's window, as a file manager makes it.
void DropFiles(TMainForm& form, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls.append(QUrl::fromLocalFile(path));
  data.setUrls(urls);
  const QPointF centre(form.Widget()->width() / 2.0, form.Widget()->height() / 2.0);
  QDragEnterEvent enter(centre.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.Widget(), &enter);
  ASSERT_TRUE(enter.isAccepted()) << "the window does not take the drop";
  QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form.Widget(), &drop);
}

// One way a figure leaves the program and comes back.
struct TWayBack {
  const char* Name;
  // Keeps the figure of `form` (into `path`, where it is a file).
  std::function<void(TMainForm& form, const QString& path)> Keep;
  // Opens what Keep kept; the figure starts.
  std::function<void(TMainForm& form, const QString& path)> Open;
};

void PressAndChoose(TMainForm& form, int key, Qt::KeyboardModifiers modifiers, const QString& path) {
  TDialogAnswer answer(ChooseFile(path));
  PressAndAnswer(form, key, modifiers, answer);
  ASSERT_EQ(answer.Dialogs(), 1);
  ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
}

const TWayBack kWaysBack[] = {
    {"PngDropped",
     [](TMainForm& form, const QString& path) { PressAndChoose(form, Qt::Key_S, Qt::ControlModifier, path); },
     [](TMainForm& form, const QString& path) { DropFiles(form, {path}); }},
    {"SvgOpenedInTheDialog",
     [](TMainForm& form, const QString& path) {
       PressAndChoose(form, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, path);
     },
     [](TMainForm& form, const QString& path) {
       TDialogAnswer answer(ChooseFile(path));
       PressAndAnswer(form, Qt::Key_O, Qt::ControlModifier, answer);
       ASSERT_EQ(answer.Dialogs(), 1);
     }},
    {"RecipePastedFromTheClipboard",
     [](TMainForm& form, const QString&) {
       driver::PostKey(form.Widget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
       driver::Pump(3);
       ASSERT_TRUE(QGuiApplication::clipboard()->text().startsWith("# ")) << "no recipe on the clipboard";
     },
     [](TMainForm& form, const QString&) {
       driver::PostKey(form.Widget(), Qt::Key_V, Qt::ControlModifier);
       driver::Pump(3);
     }},
    {"PictureCopiedAndPasted",
     [](TMainForm& form, const QString&) {
       driver::PostKey(form.Widget(), Qt::Key_C, Qt::ControlModifier);
       driver::Pump(3);
     },
     [](TMainForm& form, const QString&) {
       driver::PostKey(form.Widget(), Qt::Key_V, Qt::ControlModifier);
       driver::Pump(3);
     }},
    {"FigureFileDropped",
     [](TMainForm& form, const QString& path) {
       QFile file(path);
       ASSERT_TRUE(file.open(QIODevice::WriteOnly));
       file.write(QByteArray::fromStdString(figure_export::RecipeText(form.Recipe())));
     },
     [](TMainForm& form, const QString& path) { DropFiles(form, {path}); }},
};

class FigureWayBack : public ::testing::TestWithParam<TWayBack> {};

// Drawn from the same start, the figure brought back draws the same pixels
// and reaches the same phases; kept again, it gives the same recipe.
TEST_P(FigureWayBack, BringsBackTheSameFigureToThePixel) {
  const TWayBack& way = GetParam();
  driver::ErrorReports errors;
  QTemporaryDir folder;
  const QString path = folder.filePath(QString("figure.") + (QString(way.Name).startsWith("Svg") ? "svg" : "png"));
  QGuiApplication::clipboard()->clear();

  auto form = CreateMainForm();
  StartAndDraw(*form, [&] { form->ApplyRecipe(SampleRecipe()); });
  EXPECT_EQ(form->Recipe(), SampleRecipe()) << "the recipe holds the settings and the run's starting phases";
  const TDrawn original = Drawn(*form);
  way.Keep(*form, path);
  form.reset();

  form = CreateMainForm();
  ASSERT_NE(form->Recipe(), SampleRecipe());
  StartAndDraw(*form, [&] { way.Open(*form, path); });
  ASSERT_TRUE(errors.Messages().empty()) << errors.Messages().front();
  EXPECT_EQ(form->Recipe(), SampleRecipe());
  EXPECT_EQ(figure_export::RecipeText(form->Recipe()), figure_export::RecipeText(SampleRecipe()));
  const TDrawn reopened = Drawn(*form);
  EXPECT_TRUE(reopened.Area == original.Area) << "the drawing area differs";
  EXPECT_TRUE(reopened.Buffer == original.Buffer) << "the off-screen picture differs";
  EXPECT_TRUE(test_support::SameBits(reopened.Phases, original.Phases));
  // The controls show it as a preset's start shows its figure.
  EXPECT_EQ(form->lbA->Caption(), "Osc Z1 4370");
  EXPECT_EQ(form->Xl->Caption(), "X=X1*X2*G1+X3*X4*G2");
  EXPECT_TRUE(form->sbPts->Down());
  EXPECT_EQ(form->lFP->Caption(), "Frame Points = 37");
}

INSTANTIATE_TEST_SUITE_P(Ways, FigureWayBack, ::testing::ValuesIn(kWaysBack), testing_support::RowName());

// What is not a figure this program can use, as a file dropped on the window.
struct TNotAFigure {
  const char* Name;
  std::function<QString(const QTemporaryDir& folder)> Make;  // the path dropped
  const char* Reason;                                         // words the message has
};

QString Written(const QTemporaryDir& folder, const char* name, const QByteArray& bytes) {
  const QString path = folder.filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return path;
}

QByteArray RecipeWith(const std::string& from, const std::string& to) {
  std::string text = figure_export::RecipeText(SampleRecipe());
  text.replace(text.find(from), from.size(), to);
  return QByteArray::fromStdString(text);
}

const TNotAFigure kNotFigures[] = {
    {"PngWithoutARecipe",
     [](const QTemporaryDir& folder) {
       const QString path = folder.filePath("plain.png");
       QImage image(8, 8, QImage::Format_RGB32);
       image.fill(Qt::green);
       image.save(path, "PNG");
       return path;
     },
     "without a figure"},
    {"TextThatIsNoRecipe", [](const QTemporaryDir& f) { return Written(f, "notes.txt", "shopping: eggs\n"); },
     "figure"},
    {"EmptyFile", [](const QTemporaryDir& f) { return Written(f, "empty.agfigure", ""); }, "figure"},
    {"ValueOutOfRange", [](const QTemporaryDir& f) { return Written(f, "far.agfigure", RecipeWith("= 619", "= 1619")); },
     "1619"},
    {"PhaseNotANumber", [](const QTemporaryDir& f) { return Written(f, "nan.agfigure", RecipeWith("= 1.25", "= nan")); },
     "nan"},
    {"NewerFormat", [](const QTemporaryDir& f) { return Written(f, "new.agfigure", RecipeWith("format = 1", "format = 2")); },
     "newer"},
    {"MissingFile", [](const QTemporaryDir& folder) { return folder.filePath("gone.png"); }, "No such file"},
    {"Folder",
     [](const QTemporaryDir& folder) {
       QDir(folder.path()).mkdir("sub");
       return folder.filePath("sub");
     },
     "folder"},
};

class NotAFigure : public ::testing::TestWithParam<TNotAFigure> {};

TEST_P(NotAFigure, ChangesNothingAndSaysWhichFileAndWhy) {
  const TNotAFigure& kind = GetParam();
  QTemporaryDir folder;
  const QString path = kind.Make(folder);
  auto form = CreateMainForm();
  const TFigureRecipe before = form->Recipe();
  const engine::TPhases phases = form->Phase();
  const std::string readout = form->lbA->Caption();
  driver::ErrorReports errors;
  int runsStarted = 0;
  driver::TPumpWatch watch([&] { runsStarted += form->RunDepth() > 0; });
  watch.Start();
  DropFiles(*form, {path});
  driver::Pump(5);
  watch.Stop();
  ASSERT_EQ(errors.Messages().size(), 1u);
  const std::string& message = errors.Messages().front();
  EXPECT_NE(message.find("\"" + path.toStdString() + "\""), std::string::npos) << message;
  EXPECT_NE(message.find(kind.Reason), std::string::npos) << message;
  EXPECT_EQ(form->Recipe(), before);
  EXPECT_TRUE(test_support::SameBits(form->Phase(), phases));
  EXPECT_EQ(form->lbA->Caption(), readout);
  EXPECT_EQ(runsStarted, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, NotAFigure, ::testing::ValuesIn(kNotFigures), testing_support::RowName());

// The open dialog starts where the last figure was opened from.
TEST(OpenDialog, OpensWhereTheLastFigureCameFrom) {
  StoreSetting("dialogs/open-folder", "");
  QTemporaryDir folder;
  const QString path = Written(folder, "kept.agfigure", QByteArray::fromStdString(figure_export::RecipeText(SampleRecipe())));
  auto form = CreateMainForm();
  driver::ErrorReports errors;
  StartAndDraw(*form, [&] {
    TDialogAnswer answer(ChooseFile(path));
    PressAndAnswer(*form, Qt::Key_O, Qt::ControlModifier, answer);
  });
  EXPECT_EQ(form->Recipe(), SampleRecipe());
  TDialogAnswer again(Cancel());
  PressAndAnswer(*form, Qt::Key_O, Qt::ControlModifier, again);
  EXPECT_EQ(QDir(again.Directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
  EXPECT_TRUE(errors.Messages().empty());
  StoreSetting("dialogs/open-folder", "");
}

TEST(PasteFigure, TextThatIsNoRecipeChangesNothingAndNamesTheClipboard) {
  auto form = CreateMainForm();
  const TFigureRecipe before = form->Recipe();
  for (const char* text : {"", "hello", "[figure]\nformat = 1\n"}) {
    SCOPED_TRACE(text);
    QGuiApplication::clipboard()->setText(text);
    driver::ErrorReports errors;
    driver::PostKey(form->Widget(), Qt::Key_V, Qt::ControlModifier);
    driver::Pump(3);
    ASSERT_EQ(errors.Messages().size(), 1u);
    EXPECT_NE(errors.Messages().front().find("the clipboard"), std::string::npos) << errors.Messages().front();
    EXPECT_EQ(form->Recipe(), before);
    EXPECT_EQ(form->RunDepth(), 0);
  }
}

// Every figure R draws is in range, worth looking at by the engine's
// judgement, and started; two presses give two figures.
TEST(RandomFigureKey, StartsANewFigureWorthLookingAt) {
  auto form = CreateMainForm();
  driver::ErrorReports errors;
  std::vector<TFigureRecipe> seen;
  for (int press = 0; press < 3; ++press) {
    int depthSeen = 0;
    driver::TPumpWatch stopper([&] {
      if (form->RunDepth() == 0) return;
      depthSeen = form->RunDepth();
      form->SpeedButton50Click(nullptr);
    });
    stopper.Start();
    driver::PostKey(form->Widget(), Qt::Key_R);
    ASSERT_TRUE(driver::PumpUntil([&] { return depthSeen > 0 && form->RunDepth() == 0; }));
    stopper.Stop();
    const TFigureRecipe recipe = form->Recipe();
    const engine::TFigureSettings settings{recipe.Steps, recipe.Gains, recipe.Formula, recipe.Phases};
    EXPECT_TRUE(engine::WorthLookingAt(settings));
    EXPECT_EQ(figure_export::ReadRecipeText(figure_export::RecipeText(recipe)).Recipe, recipe);
    seen.push_back(recipe);
  }
  EXPECT_TRUE(errors.Messages().empty());
  EXPECT_FALSE(seen[0] == seen[1] && seen[1] == seen[2]);
}

// The start the command line asks for, taken by the form at its creation.
class StartTest : public ::testing::Test {
 protected:
  void TearDown() override { TMainForm::SetStart({}); }
};

TEST_F(StartTest, AFigureStartsInsteadOfTheDemonstration) {
  TMainForm::TStart start;
  start.Figure = SampleRecipe();
  TMainForm::SetStart(start);
  auto form = CreateMainForm();
  EXPECT_TRUE(form->AutoStarted());
  EXPECT_EQ(form->Recipe(), SampleRecipe());
  EXPECT_EQ(form->lbA->Caption(), "Osc Z1 4370");
  EXPECT_EQ(form->lbD->Caption(), "Osc Z4 7");
  EXPECT_EQ(form->Lbl->Caption(), "21") << "the preset label keeps its start";
}

TEST_F(StartTest, AFigureThatCouldNotBeUsedIsNamedAndTheDemonstrationStarts) {
  TMainForm::TStart start;
  start.Problem = "Could not open a figure from \"x.png\": it is a folder, not a file.";
  TMainForm::SetStart(start);
  std::vector<std::string> notes;
  Application->OnNote = [&](const std::string& note) { notes.push_back(note); };
  auto form = CreateMainForm();
  Application->OnNote = nullptr;
  EXPECT_EQ(notes, std::vector<std::string>{start.Problem});
  EXPECT_EQ(form->lbA->Caption(), "Osc Z1 320");
  EXPECT_EQ(form->lbB->Caption(), "Osc Z2 768");
  EXPECT_EQ(form->SelectedFormula(), 3);
}

// Presentation: the drawing area alone fills the window, the figure that ran
// goes on once the settle period's rebuild is done; leaving it brings the
// panels back and the figure goes on again.
TEST(Presentation, ShowsTheDrawingAreaAloneAndKeepsTheFigureRunning) {
  auto form = CreateMainForm();
  driver::ErrorReports errors;
  bool stop = false;
  driver::TPumpWatch stopper([&] {
    if (stop && form->RunDepth() > 0) form->SpeedButton50Click(nullptr);
  });
  stopper.Start();
  // Each step runs from the queue, inside the pumps of whatever runs then.
  int steps = 0;
  struct TSeen {
    bool Presenting;
    int Runs;
    bool PanelsVisible;
    QSize Area;
    QSize Client;
  };
  std::vector<TSeen> seen;
  const auto note = [&] {
    seen.push_back({form->Presenting(), form->RunDepth(), form->pnLeft->Visible(),
                    QSize(form->pb->Width(), form->pb->Height()), QSize(form->ClientWidth(), form->ClientHeight())});
  };
  driver::Queue([&] {
    driver::PostKey(form->Widget(), Qt::Key_F5);  // a figure runs
    driver::QueueAfter(100ms, [&] {
      note();  // running, in the window
      driver::PostKey(form->Widget(), Qt::Key_F11, Qt::ShiftModifier);
      driver::QueueAfter(1500ms, [&] {
        note();  // presenting, running again after the rebuild
        driver::PostKey(form->Widget(), Qt::Key_Escape);
        driver::QueueAfter(1500ms, [&] {
          note();  // back in the window, running again
          stop = true;
          steps = 1;
        });
      });
    });
  });
  ASSERT_TRUE(driver::PumpUntil([&] { return steps == 1 && form->RunDepth() == 0; }, 10s));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(!seen[0].Presenting && seen[0].Runs > 0 && seen[0].PanelsVisible);
  EXPECT_TRUE(seen[1].Presenting && seen[1].Runs > 0 && !seen[1].PanelsVisible);
  EXPECT_EQ(seen[1].Area, seen[1].Client) << "the drawing area fills the window";
  EXPECT_TRUE(!seen[2].Presenting && seen[2].Runs > 0 && seen[2].PanelsVisible);
  EXPECT_EQ(seen[2].Area, seen[0].Area);
  EXPECT_TRUE(errors.Messages().empty());
}

TEST(Presentation, PointerHidesAtRestAndShowsWhenItMoves) {
  auto form = CreateMainForm();
  form->SetPointerHidesAtRest(true);
  EXPECT_FALSE(form->PointerHidden());
  ASSERT_TRUE(
      driver::PumpUntil([&] { return form->PointerHidden(); }, std::chrono::milliseconds(3 * TMainForm::kPointerRest)));
  EXPECT_EQ(form->Widget()->cursor().shape(), Qt::BlankCursor);
  QMouseEvent move(QEvent::MouseMove, QPointF(300, 300), QPointF(300, 300), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(form->pb->Widget(), &move);
  EXPECT_FALSE(form->PointerHidden());
  EXPECT_NE(form->Widget()->cursor().shape(), Qt::BlankCursor);
  form->SetPointerHidesAtRest(false);
}

// Through the current bank's presets, one every interval, in place of the
// running figure: no run nests in another.
TEST(Cycle, GoesThroughTheBankWithoutNestingRuns) {
  auto form = CreateMainForm();
  driver::ErrorReports errors;
  int deepest = 0;
  bool second = false;
  TFigureRecipe recipeOfSecond;
  // The first preset starts a run; the second comes inside its pumps, where
  // the watch looks and then ends the run.
  driver::TPumpWatch watch([&] {
    deepest = std::max(deepest, form->RunDepth());
    if (second || form->Lbl->Caption() != "2") return;
    second = true;
    recipeOfSecond = form->Recipe();
    form->SpeedButton50Click(nullptr);
  });
  watch.Start();
  form->StartCycle(1, true);
  ASSERT_TRUE(driver::PumpUntil([&] { return second && form->RunDepth() == 0; }, 5s)) << form->Lbl->Caption();
  watch.Stop();
  EXPECT_EQ(recipeOfSecond.Steps, (engine::TOscillatorSteps{0, 552, 695, 1431}));
  EXPECT_EQ(recipeOfSecond.Formula, 5);
  EXPECT_EQ(deepest, 1);
  EXPECT_TRUE(errors.Messages().empty());
}

}  // namespace
