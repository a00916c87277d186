/*
 * Turns the arguments into a TCommandLine and answers those that do not start the program.
 * ParseCommandLine walks argv once, left to right: each argument is looked up among the program's
 * own options, then the toolkit's, and what remains can only be the figure file. The first problem
 * met ends the walk with a refusal, while conflicts between options wait until the walk is done,
 * so their order does not matter.
 */
#include "app/CommandLine.h"

#include <cstdio>
#include <string_view>

#include "app/HelpText.h"
#include "app/ProgramIdentity.h"
#include "platform/ToolkitOptions.h"

namespace {

// Only a whole argument matches, so "--cycle=30" is not found as "--cycle". The result points into
// the table, which must therefore outlive this call.
const help::TOption* FindOption(std::string_view argument) {
  // Without the check for an empty Short, an empty argument would match an option that has no
  // short form.
  for (const help::TOption& option : help::Options())
    if (argument == option.Long || (!option.Short.empty() && argument == option.Short)) return &option;
  return nullptr;
}

TCommandLine Refuse(std::string problem) {
  // Built afresh, so nothing taken from earlier arguments survives in a refusal.
  TCommandLine refused;
  refused.Action = TCommandLine::TAction::Refuse;
  refused.Problem = std::move(problem);
  return refused;
}

// A whole number of seconds from 1 to a day, digits only.
bool ParseSeconds(std::string_view text, int& seconds) {
  // Five digits are enough for 86400 and keep the value at 99999 or less, so the sum below cannot
  // overflow. "00030" passes as 30, "000030" does not.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > TCommandLine::kLongestCycle) return false;
  seconds = value;
  return true;
}

// The options that shape the start; `value` is the argument after the option.
// Returns the problem, or an empty string.
std::string TakeStartOption(TCommandLine& result, const help::TOption& option, const char* value) {
  switch (option.Action) {
    case help::TOptionAction::Random: result.RandomFigure = true; break;
    case help::TOptionAction::Present: result.Present = true; break;
    case help::TOptionAction::Bank: result.CycleThroughBank = true; break;
    case help::TOptionAction::Cycle:
      // Null here means the option was the last argument.
      if (!value) return "option '" + std::string(option.Long) + "' needs a value";
      if (!ParseSeconds(value, result.CycleSeconds))
        return "option '" + std::string(option.Long) + "' takes whole seconds from 1 to " +
               std::to_string(TCommandLine::kLongestCycle) + ", not '" + value + "'";
      break;
    case help::TOptionAction::Help:
    case help::TOptionAction::Version: break;
  }
  return {};
}

// Options that contradict each other or want another one.
std::string Contradiction(const TCommandLine& result) {
  if (!result.FigureFile.empty() && result.RandomFigure) return "a figure file and '--random' exclude each other";
  // Zero can only mean that no cycle was given, as ParseSeconds accepts nothing below 1.
  if (result.CycleThroughBank && result.CycleSeconds == 0) return "option '--bank' needs '--cycle'";
  return {};
}

}  // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
  TCommandLine result;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (const help::TOption* option = FindOption(argument)) {
      if (option->Action == help::TOptionAction::Help || option->Action == help::TOptionAction::Version) {
        // The first of --help and --version wins, as in most programs.
        if (result.Action == TCommandLine::TAction::Start)
          result.Action = option->Action == help::TOptionAction::Help ? TCommandLine::TAction::Help
                                                                       : TCommandLine::TAction::Version;
        // The walk goes on, so an unknown option after --help is still refused.
        continue;
      }
      const char* value = nullptr;
      // The next argument is taken whatever it looks like: "--cycle --bank" fails with "--bank" as
      // a bad number of seconds.
      if (!option->Value.empty() && i + 1 < argc) value = argv[++i];
      if (std::string problem = TakeStartOption(result, *option, value); !problem.empty())
        return Refuse(std::move(problem));
      continue;
    }
    switch (platform::ToolkitOption(argument)) {
      case platform::TToolkitOption::Complete:
        continue;
      case platform::TToolkitOption::WithValue:
        if (i + 1 == argc) return Refuse("option '" + std::string(argument) + "' needs a value");
        ++i;
        continue;
      case platform::TToolkitOption::None:
        break;
    }
    if (argument.starts_with('-') && argument != "-") return Refuse("unknown option '" + std::string(argument) + "'");
    // Refusing the empty argument here lets an empty FigureFile mean "none yet" below.
    if (argument.empty() || argument == "-") return Refuse("unexpected argument '" + std::string(argument) + "'");
    if (!result.FigureFile.empty()) return Refuse("one figure file at a time, not also '" + std::string(argument) + "'");
    result.FigureFile = argument;
  }
  // Help and version skip the check for conflicts: "--bank --help" prints the help.
  if (result.Action != TCommandLine::TAction::Start) return result;
  if (std::string problem = Contradiction(result); !problem.empty()) return Refuse(std::move(problem));
  return result;
}

int AnswerCommandLine(const TCommandLine& commandLine) {
  switch (commandLine.Action) {
    case TCommandLine::TAction::Help:
      std::fputs(help::HelpText().c_str(), stdout);
      return 0;
    case TCommandLine::TAction::Version:
      std::fputs(help::VersionText().c_str(), stdout);
      return 0;
    case TCommandLine::TAction::Refuse:
      std::fprintf(stderr, "%s: %s\n%s", identity::kExecutable, commandLine.Problem.c_str(),
                   help::TryHelpLine().c_str());
      return 2;
    case TCommandLine::TAction::Start:
      // Start prints nothing and shares exit code 0 with help and version, so only Action tells
      // them apart.
      break;
  }
  return 0;
}
