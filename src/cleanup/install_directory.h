// The cleanup of the agent's install directory.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/files.h"
#include "report/report.h"

namespace cleanup {

// How many files and directories stayed in each part of the cleanup.
struct KeptCounts {
  std::size_t log = 0;
  std::size_t drinfo = 0;
  std::size_t scratch = 0;
};

// Removes the "LOG" and "DRINFO" subtrees and the top-level scratch files of
// the install directory, given in the long-path form (see
// InstallDirectoryToClean). Everything else in it stays, "DeIsL1.isu"
// included. The install directory is opened once, by its path: it may be a
// link, and is cleaned where it leads, unless that is a drive's or a
// share's root (every link resolved), which is never cleaned. Everything in it
// is opened by name in its handle (see DeleteSubtree and DeleteScratchFilesIn):
// a "LOG" or "DRINFO" that is itself a directory link is not walked, only the
// link is asked to go. The report gets, for each of LOG, DRINFO and the scratch
// files, what went and what stayed and why; the counts of what stayed are
// returned, or nothing when it leads to a root and nothing was cleaned.
std::optional<KeptCounts> CleanInstallDirectory(
    platform::Files& files, report::Report& report,
    const std::u16string& directory);

}  // namespace cleanup
