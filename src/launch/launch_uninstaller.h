// Starts the outside uninstaller and leaves it running on its own.
#pragma once

#include <cstdint>

#include "launch/uninstall_command.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "report/report.h"

namespace launch {

// Creates the uninstaller's process detached (CreateProcessW, so the
// command line arrives as built), with the inherited environment and
// directory and no inherited handles, and releases its handles, thread
// first. The program neither waits for it nor reads its outcome. The
// report gets the command line and whether it started; returns whether it
// started.
[[nodiscard]] bool LaunchUninstaller(platform::Processes& processes,
                                     report::Report& report,
                                     const UninstallCommand& command);

// A created process: its error, or its process and thread handles, owned.
struct Created {
  explicit Created(platform::Processes& processes)
      : process(processes), thread(processes) {}
  platform::Error error = platform::kErrorSuccess;
  platform::KernelOwner process;
  platform::KernelOwner thread;
};
// Creates the uninstaller's process with the flags given, the command line
// as built (a copy, which process creation may write into), the inherited
// environment and directory, no inherited handles. The one place the
// handles process creation hands back are adopted.
[[nodiscard]] Created CreateUninstaller(platform::Processes& processes,
                                        const UninstallCommand& command,
                                        std::uint32_t creationFlags);
// The report's line of the start: "started" or why not, and the command
// line.
void StartLine(report::Report& report, platform::Error error,
               const UninstallCommand& command);
// The report's line of a start whose resume was refused: it did not start,
// and the suspended process was ended (or why not).
void NotResumedLine(report::Report& report, platform::Error resumed,
                    platform::Error ended, const UninstallCommand& command);
// The report's line when no command line was built, and nothing started.
void NoCommandLine(report::Report& report, NoCommand reason);

}  // namespace launch
