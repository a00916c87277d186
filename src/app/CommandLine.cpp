#include "app/CommandLine.h"

#include <cstdio>
#include <string_view>

#include "app/HelpText.h"
#include "app/ProgramIdentity.h"
#include "platform/ToolkitOptions.h"

namespace {

const help::TOption* FindOption(std::string_view argument) {
  for (const help::TOption& option : help::Options())
    if (argument == option.Long || (!option.Short.empty() && argument == option.Short)) return &option;
  return nullptr;
}

TCommandLine Refuse(std::string problem) { return {TCommandLine::TAction::Refuse, std::move(problem)}; }

}  // namespace

TCommandLine ParseCommandLine(int argc, const char* const* argv) {
  TCommandLine result;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (const help::TOption* option = FindOption(argument)) {
      // The first of --help and --version wins, as in most programs.
      if (result.Action == TCommandLine::TAction::Start)
        result.Action = option->Action == help::TOptionAction::Help ? TCommandLine::TAction::Help
                                                                     : TCommandLine::TAction::Version;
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
    return Refuse("unexpected argument '" + std::string(argument) + "'");
  }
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
      break;
  }
  return 0;
}
