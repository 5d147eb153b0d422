// The cleanup of the agent's install directory.
#pragma once

#include <cstddef>

#include "cleanup/at_restart.h"
#include "cleanup/open_install_directory.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "report/report.h"

namespace cleanup {

// How many files and directories stayed in each part of the cleanup, and
// how many of each part were left to the next restart (counted apart: they
// do not stay).
struct KeptCounts {
  std::size_t log = 0;
  std::size_t drinfo = 0;
  std::size_t scratch = 0;
  std::size_t logAtRestart = 0;
  std::size_t drinfoAtRestart = 0;
  std::size_t scratchAtRestart = 0;
};

// Whether what is in use is left to the restart, and what that reads.
struct RestartRule {
  InUse inUse = InUse::kKept;
  platform::SystemInfo* system = nullptr;  // both needed with kAtRestart
  platform::Registry* registry = nullptr;
};

// Removes the "LOG" and "DRINFO" subtrees and the top-level scratch files of
// the install directory that OpenInstallDirectory decided on and opened.
// Everything else in it stays, "DeIsL1.isu" included. Everything in it is
// opened by name in its handle (see DeleteSubtree and DeleteScratchFilesIn):
// a "LOG" or "DRINFO" that is itself a directory link is not walked, only
// the link is asked to go. The report gets, for each of LOG, DRINFO and the
// scratch files, what went and what stayed and why; the counts of what
// stayed are returned. With InUse::kAtRestart what is kept only because it
// is in use is scheduled for deletion at the next restart, and so are the
// directories of LOG and DRINFO that hold nothing else, after it.
// The system information and registry are read for the deletions at the
// restart only (who the run runs as, what is already pending).
[[nodiscard]] KeptCounts CleanInstallDirectory(
    platform::Files& files, platform::Clock& clock, report::Report& report,
    const InstallDirectory& directory, const RestartRule& rule);

}  // namespace cleanup
