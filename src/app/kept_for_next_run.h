// What the run keeps for the next run, decided in one place from
// everything the run found to remain before the registry is removed.
#pragma once

#include <cstddef>
#include <optional>

#include "cleanup/install_directory.h"
#include "launch/outside_uninstaller.h"
#include "launch/wait_for_uninstaller.h"
#include "registry/install_path.h"
#include "services/programs_in_directory.h"

namespace app {

// What the run found to remain when the registry's removal is next: the
// install directory's read, what the cleanup kept and left to the restart
// (nothing when it did not run), how the outside uninstaller was started
// (or why not) and, with "/Wait", how the wait for it ended, and what
// ran from the install directory as it was started and what runs there
// now.
struct FoundToRemain {
  registry::InstallPath installPathRead = registry::InstallPath::kUnknown;
  std::optional<cleanup::KeptCounts> cleanupKept;
  launch::StartedAs uninstaller = launch::StartedAs::kNotStarted;
  std::optional<launch::WaitOutcome> uninstallerWait;
  services::ProgramsSeen programsAtLaunch =
      services::ProgramsSeen::kNotLookedFor;
  services::ProgramsSeen programsNow = services::ProgramsSeen::kNotLookedFor;
  // How many deletions are pending at the next restart in the install
  // directory once the cleanup ended, this run's and earlier runs'
  // (nothing: not known).
  std::optional<std::size_t> pendingAtRestart = 0;
};

// What stays for the next run.
struct KeptForNextRun {
  // The install path in the registry, which the next run needs to find
  // and finish the install directory.
  bool installPath = false;
  // Kept only for the run after the restart, to look again at what the
  // restart was to delete: nothing else of the run remains for a later run
  // to finish.
  bool forTheRunAfterTheRestart = false;
};

// The install path stays while the run leaves something a later run can
// finish or must look at again: anything the cleanup kept in LOG, DRINFO
// or among the scratch files, or left to the restart (a new file may take
// its place before then); a program running from the install directory as
// the outside uninstaller was started or now (it may have kept files from
// it), or a process list that could not be read; the outside uninstaller
// still running (one found running, or still at the bound of "/Wait"),
// not known, or failed under "/Wait". A run that found the path and
// leaves none of these removes the whole tree; one that read no path
// keeps nothing.
[[nodiscard]] KeptForNextRun KeepForNextRun(const FoundToRemain& found);

}  // namespace app
