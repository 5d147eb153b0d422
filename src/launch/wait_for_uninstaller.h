// The outside uninstaller started to be waited for ("/Wait"): in a job
// object of the run's own where Windows allows, so that the processes it
// starts are waited for too, and the wait for it after the run's last
// step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "launch/uninstall_command.h"
#include "platform/clock.h"
#include "platform/handles.h"
#include "platform/processes.h"
#include "report/report.h"

namespace launch {

// The started uninstaller: its process, and the job that holds it and
// what it starts (none where the job was refused, and why).
struct Started {
  explicit Started(platform::Processes& processes)
      : process(processes), job(processes) {}
  platform::KernelOwner process;
  platform::KernelOwner job;
  platform::Error jobError = platform::kErrorSuccess;
  std::uint32_t startedAt = 0;  // the tick count as it started
  // The tick count the wait's bound is counted from: its start, or the
  // start of the wait for one already running before it.
  std::uint32_t boundFrom = 0;
  // One this run did not start, found running: waited for alone.
  std::optional<std::uint32_t> earlierProcessId;
};

// Opens the uninstaller found running (processId) to be waited for, with
// no more access than the wait and its status need (SYNCHRONIZE and
// PROCESS_QUERY_LIMITED_INFORMATION); its wait is counted from now. None,
// and the error, when it does not open (87: it has ended).
[[nodiscard]] std::optional<Started> OpenEarlierToWaitFor(
    platform::Processes& processes, platform::Clock& clock,
    std::uint32_t processId, platform::Error& error);

// Starts the uninstaller as LaunchUninstaller does, detached with the same
// command line, but created suspended, put in a new job (CreateJobObjectW,
// no limits, so that closing it ends nothing) and only then resumed, so
// that every process it starts is in the job. Where the job cannot be had
// (the run's own job allows no other), the process alone is waited for.
// Its thread handle is released at once, its process handle kept. The
// report gets the same line as LaunchUninstaller; none is returned when it
// did not start.
[[nodiscard]] std::optional<Started> LaunchUninstallerToWaitFor(
    platform::Processes& processes, platform::Clock& clock,
    report::Report& report, const UninstallCommand& command);

// How the wait ended.
struct WaitOutcome {
  enum class State {
    kEnded,         // it (and what it started, in a job) ended
    kStillRunning,  // still running at the bound
    kUnknown,       // the wait or its status could not be read
  };
  State state = State::kUnknown;
  std::uint32_t exitCode = 0;
  std::uint32_t seconds = 0;  // from its start to its end
  std::uint32_t minutes = 0;  // the bound
  platform::Error error = platform::kErrorSuccess;
};

// Waits for the started uninstaller, and in a job for every process in it,
// at most minutes from its start; the report says how it ended ("ended with
// status N after M s", "still running after M minutes") and whether what
// it started was waited for.
[[nodiscard]] WaitOutcome WaitForUninstaller(platform::Processes& processes,
                                             platform::Clock& clock,
                                             report::Report& report,
                                             const Started& started,
                                             std::uint32_t minutes);

// The outcome as the Remains line gives it: "ended with status N after M
// s", "still running after M minutes", "unknown (...)".
[[nodiscard]] std::string WaitOutcomeText(const report::Report& report,
                                          const WaitOutcome& outcome);

}  // namespace launch
