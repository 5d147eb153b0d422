#include "cleanup/install_directory.h"

#include <string>

#include "cleanup/delete_scratch_files.h"
#include "cleanup/delete_subtree.h"
#include "cleanup/path_join.h"
#include "cleanup/removal_lines.h"
#include "report/report_text.h"

namespace cleanup {

namespace {

constexpr const char* kScratchFiles = "scratch files (*.tmp, *.log)";

// A subtree of an install directory that did not open.
RemovalTally Unopened(const std::u16string& directory, const char16_t* name,
                      platform::Error error) {
  std::u16string path;
  if (!JoinPath(path, directory, name)) {
    RemovalTally tally;
    // With no joined path to use, the text is put together only to name the entry. The reason is
    // its length, so no system error goes with it.
    tally.Kept(true, directory + u"\\" + name, KeptReason::kTooLong,
               platform::kErrorSuccess);
    return tally;
  }
  return Unreachable(path, error);
}

// Entries left to the restart are not in this sum; AtRestartOf counts them. With 2 files and 1
// directory kept, the result is 3.
std::size_t KeptOf(const RemovalTally& tally) {
  return tally.filesKept + tally.directoriesKept;
}

std::size_t AtRestartOf(const RemovalTally& tally) {
  return tally.filesAtRestart + tally.directoriesAtRestart;
}

// The lines of an install directory that did not open: its subtrees are
// not there when nothing is, else kept with the error.
KeptCounts NotOpened(report::Report& report, const std::u16string& directory,
                     platform::Error error) {
  // This must come before the tallies and the IsAbsent test, which all use the error: 267 for a
  // file becomes 3, as if the path did not exist.
  if (error == platform::kErrorDirectory) {
    error = platform::kErrorPathNotFound;  // a file holds no subtree
  }
  const RemovalTally log =
      Unopened(directory, product::kLogDirectoryName, error);
  const RemovalTally drinfo =
      Unopened(directory, product::kDrinfoDirectoryName, error);
  TallyLines(report, "LOG", log, false);
  TallyLines(report, "DRINFO", drinfo, false);
  RemovalTally scratch;
  // An absent directory leaves searchError at its default, so only a real failure to look is
  // reported for the scratch files.
  if (!IsAbsent(error)) {
    scratch.searchError = error;
  }
  TallyLines(report, kScratchFiles, scratch, true);
  return KeptCounts{KeptOf(log), KeptOf(drinfo), 0};
}

}  // namespace

KeptCounts CleanInstallDirectory(platform::Files& files, platform::Clock& clock,
                                 report::Report& report,
                                 const InstallDirectory& directory,
                                 const RestartRule& rule) {
  report.Line("Install directory cleanup: " +
              report::Utf8(directory.path.Shown()));
  const std::u16string path = directory.path.Long();
  if (directory.openError != platform::kErrorSuccess) {
    return NotOpened(report, path, directory.openError);
  }
  const platform::EntryHandle opened = directory.opened.get();
  AtRestart atRestart =
      rule.system != nullptr && rule.registry != nullptr
          ? AtRestart({files, *rule.system, *rule.registry, report}, rule.inUse)
          : AtRestart();
  KeptCounts kept;
  const RemovalTally log = DeleteSubtree(files, clock, opened, path,
                                         product::kLogDirectoryName, atRestart);
  TallyLines(report, "LOG", log, false);
  kept.log = KeptOf(log);
  kept.logAtRestart = AtRestartOf(log);
  const RemovalTally drinfo = DeleteSubtree(
      files, clock, opened, path, product::kDrinfoDirectoryName, atRestart);
  TallyLines(report, "DRINFO", drinfo, false);
  kept.drinfo = KeptOf(drinfo);
  kept.drinfoAtRestart = AtRestartOf(drinfo);
  const RemovalTally scratch =
      DeleteScratchFilesIn(files, clock, opened, path, atRestart);
  TallyLines(report, kScratchFiles, scratch, true);
  kept.scratch = scratch.filesKept;
  kept.scratchAtRestart = scratch.filesAtRestart;
  return kept;
}

}  // namespace cleanup
