#include "cleanup/install_directory.h"

#include "cleanup/delete_scratch_files.h"
#include "cleanup/delete_subtree.h"
#include "cleanup/entry_open.h"
#include "cleanup/install_directory_to_clean.h"
#include "cleanup/path_join.h"
#include "cleanup/removal_lines.h"
#include "platform/handles.h"

namespace cleanup {

namespace {

// A subtree of an install directory that did not open.
RemovalTally Unopened(const std::u16string& directory, const char16_t* name,
                      platform::Error error) {
  std::u16string path;
  if (!JoinPath(path, directory, name)) {
    RemovalTally tally;
    tally.Kept(true, directory + u"\\" + name, KeptReason::kTooLong,
               platform::kErrorSuccess);
    return tally;
  }
  return Unreachable(path, error);
}

// Where the open install directory really is, every link on its way
// resolved: false, with the reason in the report, when that is a drive's or
// a share's root, or cannot be told; such a directory is never cleaned.
bool LeadsBelowARoot(platform::Files& files, report::Report& report,
                     platform::EntryHandle directory,
                     const std::u16string& path) {
  std::u16string final;
  const platform::Error error =
      files.getFinalPathNameByHandle(directory, final);
  const std::string line =
      "Install directory cleanup: skipped: " + ShownPath(path);
  if (error != platform::kErrorSuccess) {
    report.line(line + ": where it leads could not be read " +
                report.inParens(error));
    return false;
  }
  if (IsRootPath(final)) {
    report.line(line + " leads to " + ShownPath(final) +
                ", a drive's or a share's root");
    return false;
  }
  return true;
}

std::size_t KeptOf(const RemovalTally& tally) {
  return tally.filesKept + tally.directoriesKept;
}

}  // namespace

std::optional<KeptCounts> CleanInstallDirectory(
    platform::Files& files, report::Report& report,
    const std::u16string& directory) {
  platform::EntryOwner opened(files);
  platform::Error error = OpenDirectoryByPath(files, directory, opened);
  if (error == platform::kErrorSuccess &&
      !LeadsBelowARoot(files, report, opened.get(), directory)) {
    return std::nullopt;
  }
  report.line("Install directory cleanup: " + ShownPath(directory));
  KeptCounts kept;
  if (error != platform::kErrorSuccess) {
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
    if (!IsAbsent(error)) {
      scratch.searchError = error;
    }
    TallyLines(report, "scratch files (*.tmp, *.log)", scratch, true);
    return KeptCounts{KeptOf(log), KeptOf(drinfo), 0};
  }
  const RemovalTally log =
      DeleteSubtree(files, opened.get(), directory, product::kLogDirectoryName);
  TallyLines(report, "LOG", log, false);
  kept.log = KeptOf(log);
  const RemovalTally drinfo = DeleteSubtree(files, opened.get(), directory,
                                            product::kDrinfoDirectoryName);
  TallyLines(report, "DRINFO", drinfo, false);
  kept.drinfo = KeptOf(drinfo);
  const RemovalTally scratch =
      DeleteScratchFilesIn(files, opened.get(), directory);
  TallyLines(report, "scratch files (*.tmp, *.log)", scratch, true);
  kept.scratch = scratch.filesKept;
  return kept;
}

}  // namespace cleanup
