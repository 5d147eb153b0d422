// The program's command line, read once into the one value the run reads:
// nothing else looks at the command line. With no arguments the run does
// what it always did.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct RunOptions {
  // The command line as given, for the report's header.
  std::u16string commandLine;
  // "/?" or "/help": the usage text instead of a run.
  bool usage = false;
  // "/StandardExitCodes": the engines' exit statuses (0, 3010, 1603) in
  // place of the completed run's 1.
  bool standardExitCodes = false;
  // "/LOG=<path>" or "/LOG <path>": where the report is asked to go.
  std::optional<std::u16string> logPath;
  // "/DeleteAtRestart": what the cleanup keeps only because it is in use
  // is scheduled for deletion at the next restart.
  bool deleteAtRestart = false;
  // "/Wait" or "/Wait=<minutes>": how long the run waits, after its last
  // step, for the outside uninstaller it started; none without it.
  std::optional<std::uint32_t> waitMinutes;
  // Every other argument, as given, in order (the report's header lists
  // them): unknown ones, a switch given again, a flag given a value, a
  // switch that takes a value given none.
  std::vector<std::u16string> ignored;
};

// Splits the command line as the C runtime does and reads each argument: a
// switch is "/" or "-" and its name in any case; one that takes a value
// has it after "=" or as the next argument, unless that argument is itself
// a switch; "/Wait" takes one only after "=", whole minutes from 1 to a
// day. The first of a switch counts; one whose value does not fit is
// ignored.
[[nodiscard]] RunOptions ParseCommandLine(std::u16string_view commandLine);

}  // namespace app
