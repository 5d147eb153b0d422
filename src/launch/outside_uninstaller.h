// The outside uninstaller, as the run starts it and, with "/Wait", waits
// for it: the one entry the sequence uses for it. It is started at most
// once at a time on the machine, and only on a log that is there.
#pragma once

#include <cstdint>
#include <optional>

#include "launch/running_uninstaller.h"
#include "launch/uninstall_command.h"
#include "launch/uninstaller_log.h"
#include "launch/wait_for_uninstaller.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "platform/system_info.h"
#include "report/report.h"

namespace launch {

// How the outside uninstaller was started, or why not.
enum class StartedAs {
  kNotStarted,      // no command line, its log or the running ones could
                    // not be looked for, or the start failed
  kDetached,        // left running on its own
  kToWaitFor,       // with "/Wait": waited for after the run's last step
  kAlreadyRunning,  // one ran already (with "/Wait": still at the bound, or
                    // not waited for): not started beside it
  kLogGone,         // its log is not in the install directory: an earlier
                    // uninstall took it, nothing is left for it to do
};

// The start, and with "/Wait" the process (and job) to wait for and the
// wait's bound; the one found running as the step began, and with "/Wait"
// how the wait for it ended.
struct OutsideStart {
  StartedAs as = StartedAs::kNotStarted;
  std::optional<Started> waitingFor;
  std::uint32_t waitMinutes = 0;
  std::optional<RunningUninstaller> earlier;
  std::optional<WaitOutcome> earlierWait;
  std::uint32_t earlierBoundFrom = 0;  // the tick count its wait began at
};

// What the start reads and acts through.
struct LaunchPorts {
  platform::Processes& processes;
  platform::Files& files;
  platform::SystemInfo& system;
  platform::Clock& clock;
};

// The install directory the log is looked for in: its open handle (none
// when it was never opened; not valid when it did not open) and why it did
// not open. The handle is closed once the log was looked for, before any
// start: the uninstaller is not kept from removing the directory.
struct LogDirectory {
  platform::EntryOwner* handle = nullptr;
  platform::Error openError = platform::kErrorSuccess;
};

// Starts the uninstaller the build gave: none when no command was built
// (the line says why; the initial text "Path" is never run); none while
// one already runs in any session (FindRunningUninstaller): with "/Wait"
// that one is waited for first, within the bound, and the run goes on
// only once it has ended; none when its log is not in the install
// directory (FindUninstallerLog). Otherwise detached without waitMinutes
// (LaunchUninstaller), to be waited for with them
// (LaunchUninstallerToWaitFor), within what is left of the bound. The
// report gets one line for each: the start, or why not.
[[nodiscard]] OutsideStart StartOutsideUninstaller(
    const LaunchPorts& ports, report::Report& report, const CommandBuild& build,
    const LogDirectory& directory, std::optional<std::uint32_t> waitMinutes);

// With "/Wait", waits for the uninstaller started to be waited for
// (WaitForUninstaller) and returns how the wait ended; how the wait for
// the one found running ended when none was started after it; nothing
// without "/Wait".
[[nodiscard]] std::optional<WaitOutcome> WaitForOutsideUninstaller(
    platform::Processes& processes, platform::Clock& clock,
    report::Report& report, const OutsideStart& start);

}  // namespace launch
