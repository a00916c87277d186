// Closing the main window in the middle of an event storm ends the program,
// with exit code 0 and no sanitizer report, in a real process of its own:
// the program built as its entry point builds it (storm_close_main.cpp).
// Each case is one seed, and so one moment of closing; AG_STORM_SEED moves the
// whole set.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>

#include "StormDriver.h"

namespace {

constexpr std::uint32_t kFirstSeed = 1;
// The close comes at most 5 s after the start; the rest is for starting,
// unwinding and ending, under a sanitizer on a busy machine.
constexpr int kLimitMilliseconds = 30000;

class StormClose : public ::testing::TestWithParam<int> {};

TEST_P(StormClose, EndsTheProgramWithExitCodeZero) {
  const std::uint32_t seed = storm::SeedFromEnvironment(kFirstSeed) + std::uint32_t(GetParam());
  std::printf("[ close    ] seed %u; replay with AG_STORM_SEED=%u %s\n", seed, seed, AG_STORM_CLOSE_PROGRAM);
  std::fflush(stdout);

  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("AG_STORM_SEED", QString::number(seed));
  program.setProcessEnvironment(environment);
  QElapsedTimer clock;
  clock.start();
  program.start(AG_STORM_CLOSE_PROGRAM, {});
  ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
  const bool ended = program.waitForFinished(kLimitMilliseconds);
  if (!ended) {
    program.kill();
    program.waitForFinished(10000);
  }
  const std::string out = program.readAllStandardOutput().toStdString();
  const std::string err = program.readAllStandardError().toStdString();
  std::printf("%s[ close    ] ended after %lld ms\n", out.c_str(), static_cast<long long>(clock.elapsed()));
  std::fflush(stdout);

  ASSERT_TRUE(ended) << "seed " << seed << ": still running after " << kLimitMilliseconds << " ms\n" << err;
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "seed " << seed << "\n" << err;
  EXPECT_EQ(program.exitCode(), 0) << "seed " << seed << "\n" << err;
  EXPECT_NE(out.find("message loop ended with 0"), std::string::npos) << out;
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Seeds, StormClose, ::testing::Range(0, 5));

}  // namespace
