#include "launch/outside_uninstaller.h"

#include <string>
#include <utility>
#include <variant>

#include "launch/launch_uninstaller.h"
#include "product/constants.h"
#include "report/report_text.h"

namespace launch {

namespace {

const std::string kPrefix = "Outside uninstaller: not started: ";

// The start itself, once nothing stands in its way.
void Start(const LaunchPorts& ports, report::Report& report,
           const UninstallCommand& command,
           std::optional<std::uint32_t> waitMinutes, OutsideStart& start) {
  if (waitMinutes) {
    start.waitingFor = LaunchUninstallerToWaitFor(ports.processes, ports.clock,
                                                  report, command);
    start.waitMinutes = *waitMinutes;
    if (start.waitingFor && start.earlier) {
      // One bound for the whole wait: from the start of the wait for the
      // one found running.
      start.waitingFor->boundFrom = start.earlierBoundFrom;
    }
    start.as =
        start.waitingFor ? StartedAs::kToWaitFor : StartedAs::kNotStarted;
    return;
  }
  start.as = LaunchUninstaller(ports.processes, report, command)
                 ? StartedAs::kDetached
                 : StartedAs::kNotStarted;
}

// With "/Wait", waits for the one found running; whether it has ended.
bool WaitForEarlier(const LaunchPorts& ports, report::Report& report,
                    std::uint32_t waitMinutes, OutsideStart& start,
                    std::uint32_t& boundFrom) {
  platform::Error error = platform::kErrorSuccess;
  const std::optional<Started> earlier = OpenEarlierToWaitFor(
      ports.processes, ports.clock, start.earlier->processId, error);
  boundFrom = ports.clock.tickCount();
  if (!earlier) {
    if (error == platform::kErrorInvalidParameter) {
      return true;  // it ended since it was found
    }
    start.earlierWait = WaitOutcome{};
    start.earlierWait->minutes = waitMinutes;
    start.earlierWait->error = error;
    report.Line(
        "Outside uninstaller: the one already running could not be "
        "waited for " +
        report.InParens(error));
    return false;
  }
  boundFrom = earlier->boundFrom;
  start.earlierWait = WaitForUninstaller(ports.processes, ports.clock, report,
                                         *earlier, waitMinutes);
  return start.earlierWait->state == WaitOutcome::State::kEnded;
}

// The log's line when it is not there to start on.
void NoLogLine(report::Report& report, const UninstallerLog& log, bool opened) {
  const std::string name = report::Utf8(product::kUninstallerLogName);
  switch (log.state) {
    case UninstallerLog::State::kGone:
      report.Line(kPrefix + "its log " + name +
                  " is not in the install directory (an earlier uninstall "
                  "took it)");
      return;
    case UninstallerLog::State::kNotPlain:
      report.Line(kPrefix + "its log " + name +
                  " in the install directory is a directory or a link, not "
                  "a file");
      return;
    case UninstallerLog::State::kUnknown:
      report.Line(
          kPrefix + "its log " + name +
          (opened ? " could not be looked for " + report.InParens(log.error)
                  : std::string(" was not looked for (the install "
                                "directory was not opened)")));
      return;
    case UninstallerLog::State::kThere:
      return;
  }
}

}  // namespace

OutsideStart StartOutsideUninstaller(const LaunchPorts& ports,
                                     report::Report& report,
                                     const CommandBuild& build,
                                     const LogDirectory& directory,
                                     std::optional<std::uint32_t> waitMinutes) {
  OutsideStart start;
  if (const NoCommand* reason = std::get_if<NoCommand>(&build)) {
    NoCommandLine(report, *reason);
    return start;
  }
  const UninstallCommand& command = std::get<UninstallCommand>(build);
  const RunningLookup running = FindRunningUninstaller(
      ports.processes, ports.system, command.applicationName);
  if (running.listError != platform::kErrorSuccess) {
    report.Line(kPrefix +
                "whether one already runs is not known: the process list "
                "could not be read " +
                report.InParens(running.listError));
    return start;
  }
  if (running.found) {
    start.earlier = running.found;
    report.Line(kPrefix + "one is already running (" +
                RunningText(*running.found) + ")" +
                (waitMinutes ? "; it is waited for first" : ""));
    start.as = StartedAs::kAlreadyRunning;
    if (!waitMinutes || !WaitForEarlier(ports, report, *waitMinutes, start,
                                        start.earlierBoundFrom)) {
      return start;
    }
  }
  const UninstallerLog log = FindUninstallerLog(
      ports.files,
      directory.handle != nullptr ? directory.handle->get()
                                  : platform::kInvalidEntryHandle,
      directory.handle != nullptr ? directory.openError
                                  : platform::kErrorInvalidHandle);
  if (directory.handle != nullptr) {
    directory.handle->reset();
  }
  if (log.state != UninstallerLog::State::kThere) {
    NoLogLine(report, log, directory.handle != nullptr);
    start.as = log.state == UninstallerLog::State::kGone
                   ? StartedAs::kLogGone
                   : StartedAs::kNotStarted;
    return start;
  }
  Start(ports, report, command, waitMinutes, start);
  return start;
}

std::optional<WaitOutcome> WaitForOutsideUninstaller(
    platform::Processes& processes, platform::Clock& clock,
    report::Report& report, const OutsideStart& start) {
  if (!start.waitingFor) {
    // The one found running is judged where the run started none after it.
    const bool earlierJudged = start.as == StartedAs::kAlreadyRunning ||
                               start.as == StartedAs::kLogGone;
    return earlierJudged ? start.earlierWait : std::nullopt;
  }
  return WaitForUninstaller(processes, clock, report, *start.waitingFor,
                            start.waitMinutes);
}

}  // namespace launch
