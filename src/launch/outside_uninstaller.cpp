#include "launch/outside_uninstaller.h"

#include <variant>

#include "launch/launch_uninstaller.h"

namespace launch {

OutsideStart StartOutsideUninstaller(platform::Processes& processes,
                                     platform::Clock& clock,
                                     report::Report& report,
                                     const CommandBuild& build,
                                     std::optional<std::uint32_t> waitMinutes) {
  OutsideStart start;
  if (const NoCommand* reason = std::get_if<NoCommand>(&build)) {
    NoCommandLine(report, *reason);
    return start;
  }
  const UninstallCommand& command = std::get<UninstallCommand>(build);
  if (waitMinutes) {
    start.waitingFor =
        LaunchUninstallerToWaitFor(processes, clock, report, command);
    start.waitMinutes = *waitMinutes;
    start.as =
        start.waitingFor ? StartedAs::kToWaitFor : StartedAs::kNotStarted;
    return start;
  }
  start.as = LaunchUninstaller(processes, report, command)
                 ? StartedAs::kDetached
                 : StartedAs::kNotStarted;
  return start;
}

std::optional<WaitOutcome> WaitForOutsideUninstaller(
    platform::Processes& processes, platform::Clock& clock,
    report::Report& report, const OutsideStart& start) {
  if (!start.waitingFor) {
    return std::nullopt;
  }
  return WaitForUninstaller(processes, clock, report, *start.waitingFor,
                            start.waitMinutes);
}

}  // namespace launch
