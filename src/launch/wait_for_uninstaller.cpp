/*
 * Starts the uninstaller inside a job, or opens one already running, and then polls until it ends
 * or the bound is reached. Both ways in produce a Started, whose job handle and earlierProcessId
 * tell WaitForUninstaller how much to wait for and how to word it. A job that cannot be had does
 * not stop the start; it narrows the wait to the process alone. Times are tick counts compared
 * through Since.
 */
#include "launch/wait_for_uninstaller.h"

#include <algorithm>
#include <utility>

#include "launch/launch_uninstaller.h"
#include "platform/synchronization.h"
#include "product/constants.h"

namespace launch {

namespace {

// Unsigned subtraction stays right when the 32-bit count wraps: from 0xFFFFFF00 to 0x00000100 is
// 512 ms. Spans of about 49.7 days or more cannot be told from shorter ones.
std::uint32_t Since(platform::Clock& clock, std::uint32_t start) {
  return static_cast<std::uint32_t>(clock.tickCount() - start);
}

// The job's part of the wait line: what was waited for.
std::string WaitedFor(const report::Report& report, const Started& started) {
  // This must come first: a process opened by OpenEarlierToWaitFor has no job either, and would
  // otherwise be reported as a job that was refused.
  if (started.earlierProcessId) {
    return "the one already running, process " +
           std::to_string(*started.earlierProcessId) +
           ", alone; this run did not start it";
  }
  if (started.job.valid()) {
    return "it and the processes it starts, through a job object";
  }
  return "the started process alone; the processes it starts are not "
         "waited for: no job object " +
         report.InParens(started.jobError);
}

// Whether everything waited for has ended: the job's processes, once the
// started process has.
platform::Error AllEnded(platform::Processes& processes, const Started& started,
                         bool& ended) {
  // Without a job there is nothing more to count, because the caller asks only after the process
  // itself has ended.
  if (!started.job.valid()) {
    ended = true;
    return platform::kErrorSuccess;
  }
  std::uint32_t active = 0;
  const platform::Error error =
      processes.queryInformationJobObject(started.job.get(), active);
  ended = error == platform::kErrorSuccess && active == 0;
  return error;
}

}  // namespace

std::optional<Started> LaunchUninstallerToWaitFor(
    platform::Processes& processes, platform::Clock& clock,
    report::Report& report, const UninstallCommand& command) {
  Started started(processes);
  started.jobError = processes.createJobObject(started.job.receive());
  // Suspended, the process cannot start a child before it is in the job; a child started earlier
  // would stay outside and not be waited for.
  Created created = CreateUninstaller(
      processes, command,
      platform::kDetachedProcess | platform::kCreateSuspended);
  if (created.error != platform::kErrorSuccess) {
    StartLine(report, created.error, command);
    return std::nullopt;
  }
  started.process = std::move(created.process);
  if (started.job.valid()) {
    started.jobError = processes.assignProcessToJobObject(
        started.job.get(), started.process.get());
    if (started.jobError != platform::kErrorSuccess) {
      // Dropping the unused job keeps one rule for the code below: a valid job is one that holds
      // the process. Otherwise an empty job would count zero active processes and pass for a
      // complete wait.
      started.job.reset();
    }
  }
  // Taken before the resume, so that the time the process runs is counted in full.
  started.startedAt = clock.tickCount();
  started.boundFrom = started.startedAt;
  const platform::Error resumed = processes.resumeThread(created.thread.get());
  if (resumed != platform::kErrorSuccess) {
    // A start that failed: the suspended process, which never ran, is
    // ended, not left behind; its handles and the job close here.
    const platform::Error ended = processes.terminateProcess(
        started.process.get(), product::kNotResumedExitCode);
    NotResumedLine(report, resumed, ended, command);
    return std::nullopt;
  }
  StartLine(report, platform::kErrorSuccess, command);
  return started;
}

std::optional<Started> OpenEarlierToWaitFor(platform::Processes& processes,
                                            platform::Clock& clock,
                                            std::uint32_t processId,
                                            platform::Error& error) {
  Started earlier(processes);
  error = processes.openProcess(
      platform::kSynchronize | platform::kProcessQueryLimitedInformation, false,
      processId, earlier.process.receive());
  if (error != platform::kErrorSuccess) {
    return std::nullopt;
  }
  // The time it had already been running is not included, so the seconds reported later are those
  // of this wait.
  earlier.startedAt = clock.tickCount();
  earlier.boundFrom = earlier.startedAt;
  earlier.earlierProcessId = processId;
  return earlier;
}

// Each pass waits one slice, then checks for the end, then for the bound. A failed call leaves the
// loop with state still kUnknown and the error set, and every way out reaches the one report line.
WaitOutcome WaitForUninstaller(platform::Processes& processes,
                               platform::Clock& clock, report::Report& report,
                               const Started& started, std::uint32_t minutes) {
  WaitOutcome outcome;
  outcome.minutes = minutes;
  const std::uint32_t bound = minutes * product::kMsPerMinute;
  bool processEnded = false;
  for (;;) {
    const std::uint32_t elapsed = Since(clock, started.boundFrom);
    // Clamped at 0, since the bound may have passed before this call and the unsigned difference
    // would wrap. With 300 ms left the slice is at most 300, so the wait does not overrun by a
    // whole poll.
    const std::uint32_t left = elapsed >= bound ? 0 : bound - elapsed;
    const std::uint32_t slice = std::min(left, product::kUninstallerPollMs);
    if (!processEnded) {
      std::uint32_t result = platform::kWaitFailed;
      outcome.error =
          processes.waitForSingleObject(started.process.get(), slice, result);
      if (outcome.error != platform::kErrorSuccess) {
        break;
      }
      processEnded = result == platform::kWaitObject0;
      if (processEnded) {
        // Read only once the wait has signalled, so a status of 259 is a real exit code here and
        // not the mark of a process still active.
        outcome.error = processes.getExitCodeProcess(started.process.get(),
                                                     outcome.exitCode);
        if (outcome.error != platform::kErrorSuccess) {
          break;
        }
      }
    } else {
      // A wait on the ended process would return at once and make this loop spin while the job's
      // other processes run on.
      clock.sleep(slice);
    }
    bool ended = false;
    if (processEnded) {
      outcome.error = AllEnded(processes, started, ended);
      if (outcome.error != platform::kErrorSuccess) {
        break;
      }
    }
    if (ended) {
      outcome.state = WaitOutcome::State::kEnded;
      // Counted from startedAt, not boundFrom, so time spent on an earlier uninstaller is left
      // out. Part seconds are dropped: 1999 ms gives 1.
      outcome.seconds = Since(clock, started.startedAt) / 1000;
      break;
    }
    // Tested after the end, so a last look with a zero slice is still made at the bound, and an
    // uninstaller that has just ended is reported as ended.
    if (left == 0) {
      outcome.state = WaitOutcome::State::kStillRunning;
      break;
    }
  }
  report.Line("Outside uninstaller: " + WaitOutcomeText(report, outcome) +
              " (" + WaitedFor(report, started) + ")");
  return outcome;
}

std::string WaitOutcomeText(const report::Report& report,
                            const WaitOutcome& outcome) {
  switch (outcome.state) {
    case WaitOutcome::State::kEnded:
      return "ended with status " + std::to_string(outcome.exitCode) +
             " after " + std::to_string(outcome.seconds) + " s";
    case WaitOutcome::State::kStillRunning:
      return "still running after " + std::to_string(outcome.minutes) +
             (outcome.minutes == 1 ? " minute" : " minutes");
    case WaitOutcome::State::kUnknown:
      break;
  }
  return "unknown (could not be waited for: " +
         report.ErrorText(outcome.error) + ")";
}

}  // namespace launch
