#pragma once
// The program's command line: --help and --version, answered without a
// display; what the program starts with (a figure file, a random figure,
// presentation, a cycle of figures); and Qt's own options, which go on to
// Qt. Anything else is refused. Without arguments the program simply starts.

#include <string>

struct TCommandLine {
  enum class TAction { Start, Help, Version, Refuse };
  TAction Action = TAction::Start;
  std::string Problem;  // for Refuse: "unknown option '--frobnicate'"

  // For Start: how the program begins. Without any of these, as always.
  std::string FigureFile;  // the figure to start with instead of the demonstration
  bool RandomFigure = false;
  bool Present = false;
  int CycleSeconds = 0;  // 0: no cycle
  bool CycleThroughBank = false;

  static constexpr int kLongestCycle = 86400;  // s
};

TCommandLine ParseCommandLine(int argc, const char* const* argv);

// Answers a command line that does not start the program: prints the help or
// the version on standard output (exit code 0), or the problem and a hint on
// standard error (exit code 2). Returns the exit code.
int AnswerCommandLine(const TCommandLine& commandLine);
