// The outside uninstaller, as the run starts it and, with "/Wait", waits
// for it: the one entry the sequence uses for it.
#pragma once

#include <cstdint>
#include <optional>

#include "launch/uninstall_command.h"
#include "launch/wait_for_uninstaller.h"
#include "platform/clock.h"
#include "platform/processes.h"
#include "report/report.h"

namespace launch {

// How the outside uninstaller was started.
enum class StartedAs {
  kNotStarted,  // no command line, or the start failed: its line says why
  kDetached,    // left running on its own
  kToWaitFor,   // with "/Wait": waited for after the run's last step
};

// The start, and with "/Wait" the process (and job) to wait for and the
// wait's bound.
struct OutsideStart {
  StartedAs as = StartedAs::kNotStarted;
  std::optional<Started> waitingFor;
  std::uint32_t waitMinutes = 0;
};

// Starts the uninstaller the build gave: none when no command was built
// (the line says why; the initial text "Path" is never run), detached
// without waitMinutes (LaunchUninstaller), to be waited for with them
// (LaunchUninstallerToWaitFor). The report gets the start's line.
[[nodiscard]] OutsideStart StartOutsideUninstaller(
    platform::Processes& processes, platform::Clock& clock,
    report::Report& report, const CommandBuild& build,
    std::optional<std::uint32_t> waitMinutes);

// With "/Wait", waits for the uninstaller started to be waited for
// (WaitForUninstaller) and returns how the wait ended; nothing otherwise.
[[nodiscard]] std::optional<WaitOutcome> WaitForOutsideUninstaller(
    platform::Processes& processes, platform::Clock& clock,
    report::Report& report, const OutsideStart& start);

}  // namespace launch
