// The program as its entry point builds it, with an event storm running from
// the start and a close of the main window at a seeded random moment between
// 0.5 and 5 s, by the window's close or by its "Close" button: wherever the
// close lands (in a run, a layout, a settle pump), the program must end by
// itself with exit code 0.
//
// AG_STORM_SEED chooses the moment and the storm.

#include <QTimer>
#include <cstdio>
#include <random>

#include "StormDriver.h"
#include "app/MainForm.h"
#include "app/ProgramStartup.h"
#include "driver/Events.h"

using namespace platform;

int main(int argc, char** argv) {
  TuneMemoryForPictures();
  TApplication application(argc, argv, ProgramDescription());
  Application->Initialize();
  Application->CreateForm(MainForm);

  const std::uint32_t seed = storm::SeedFromEnvironment(1);
  std::mt19937 random(seed);
  const int closeAfter = std::uniform_int_distribution<int>(500, 5000)(random);
  // The window's own close, or a click on its "Close" button.
  const bool byButton = random() % 2 == 1;
  std::printf("storm seed %u: closing the window %s after %d ms\n", seed,
              byButton ? "with its Close button" : "by itself", closeAfter);
  std::fflush(stdout);

  storm::TStorm storm(MainForm, std::uint32_t(random()));
  storm.Start(0);
  // A closed window gets no more input: the storm ends with the close, and
  // what it has already posted still arrives while the runs unwind.
  QTimer::singleShot(closeAfter, Qt::PreciseTimer, &storm, [&storm, byButton] {
    storm.Stop();
    std::printf("closing inside runs %d deep, layouts %d deep; %ld events so far\n", MainForm->RunDepth(),
                MainForm->LayoutDepth(), storm.Stats().Events);
    std::fflush(stdout);
    if (byButton)
      driver::PostClickAt(MainForm->SpeedButton1->Widget(), Qt::LeftButton, Qt::NoModifier, 3, 3);
    else
      MainForm->Close();
  });
  const int code = Application->Run();
  std::printf("message loop ended with %d\n", code);
  std::fflush(stdout);
  return code;
}
