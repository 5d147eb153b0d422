// Starts the outside uninstaller and leaves it running on its own.
#pragma once

#include <cstdint>

#include "launch/uninstall_command.h"
#include "platform/processes.h"
#include "report/report.h"

namespace launch {

// Creates the uninstaller's process detached (CreateProcessW, so the
// command line arrives as built), with the inherited environment and
// directory and no inherited handles, and releases its handles, thread
// first. The program neither waits for it nor reads its outcome. The
// report gets the command line and whether it started; returns whether it
// started.
bool LaunchUninstaller(platform::Processes& processes, report::Report& report,
                       const UninstallCommand& command);
// Creates the uninstaller's process with the flags given, the command line
// as built (a copy, which process creation may write into), the inherited
// environment and directory, no inherited handles.
platform::Error CreateUninstaller(platform::Processes& processes,
                                  const UninstallCommand& command,
                                  std::uint32_t creationFlags,
                                  platform::ProcessInformation& information);
// The report's line of the start: "started" or why not, and the command
// line.
void StartLine(report::Report& report, platform::Error error,
               const UninstallCommand& command);
// The report's line when no command line was built, and nothing started.
void NoCommandLine(report::Report& report, NoCommand reason);

}  // namespace launch
