#include "app/kept_for_next_run.h"

#include "launch/uninstaller_status.h"

namespace app {

namespace {

// Whether the outside uninstaller leaves work for a later run.
bool UninstallerUnfinished(const FoundToRemain& found) {
  if (found.uninstaller == launch::StartedAs::kAlreadyRunning) {
    return true;
  }
  if (!found.uninstallerWait) {
    return false;
  }
  const launch::WaitOutcome& wait = *found.uninstallerWait;
  return wait.state != launch::WaitOutcome::State::kEnded ||
         launch::JudgeStatus(wait.exitCode) == launch::Judged::kFailed;
}

// A program runs there, or the list could not tell.
bool Runs(services::ProgramsSeen seen) {
  return seen == services::ProgramsSeen::kRunning ||
         seen == services::ProgramsSeen::kUnknown;
}

}  // namespace

KeptForNextRun KeepForNextRun(const FoundToRemain& found) {
  if (found.installPathRead != registry::InstallPath::kRead) {
    return {};
  }
  const std::optional<cleanup::KeptCounts>& kept = found.cleanupKept;
  const bool unfinished =
      (kept && (kept->log != 0 || kept->drinfo != 0 || kept->scratch != 0)) ||
      Runs(found.programsAtLaunch) || Runs(found.programsNow) ||
      UninstallerUnfinished(found) || !found.pendingAtRestart;
  const bool atRestart =
      (kept && (kept->logAtRestart != 0 || kept->drinfoAtRestart != 0 ||
                kept->scratchAtRestart != 0)) ||
      (found.pendingAtRestart && *found.pendingAtRestart != 0);
  return {unfinished || atRestart, !unfinished && atRestart};
}

}  // namespace app
