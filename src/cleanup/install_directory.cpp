#include "cleanup/install_directory.h"

#include "cleanup/delete_scratch_files.h"
#include "cleanup/delete_tree.h"
#include "cleanup/path_join.h"
#include "cleanup/removal_lines.h"

namespace cleanup {

namespace {

// Whether the subtree may be walked: only when its own attributes, read
// first, say it is a directory and not a reparse point (a junction or
// directory symbolic link to anywhere), exactly as for an entry met inside a
// tree. Anything else (a link, a file, a missing path, attributes that
// cannot be read) is only asked to go as a directory, which removes a link
// itself or an empty directory and nothing else.
//
// GetFileAttributesW reports the last part of a path itself, a link with
// its reparse-point bit, on Windows and under Wine alike (Wine follows a
// Unix symbolic link when it opens one, but not for this query), so no
// search of the parent is needed.
bool MayWalk(platform::Error read, std::uint32_t attributes) {
  return read == platform::kErrorSuccess &&
         (attributes & (platform::kFileAttributeDirectory |
                        platform::kFileAttributeReparsePoint)) ==
             platform::kFileAttributeDirectory;
}

RemovalTally DeleteSubtree(platform::Files& files,
                           const std::u16string& directory,
                           const char16_t* name) {
  RemovalTally tally;
  std::u16string path;
  if (!JoinPath(path, directory, name)) {
    tally.Kept(true, directory + u"\\" + name, KeptReason::kTooLong,
               platform::kErrorSuccess);
    return tally;
  }
  std::uint32_t attributes = platform::kInvalidFileAttributes;
  const platform::Error read = files.getFileAttributes(path, attributes);
  if (MayWalk(read, attributes)) {
    return DeleteTree(files, path);
  }
  // A link itself, never its target; or nothing there at all.
  if (read != platform::kErrorSuccess) {
    attributes = 0;
  }
  const bool isDirectory =
      (attributes & platform::kFileAttributeDirectory) != 0;
  if (read == platform::kErrorSuccess) {
    tally.found = isDirectory ? Found::kLink : Found::kFile;
  }
  const platform::Error error = files.removeDirectory(path);
  if (IsAbsent(read) && IsAbsent(error)) {
    tally.found = Found::kNothing;
  } else {
    Count(tally, isDirectory || read != platform::kErrorSuccess, path, error,
          attributes);
  }
  return tally;
}

}  // namespace

KeptCounts CleanInstallDirectory(platform::Files& files, report::Report& report,
                                 const std::u16string& directory) {
  report.line("Install directory cleanup: " + ShownPath(directory));
  KeptCounts kept;
  const RemovalTally log =
      DeleteSubtree(files, directory, product::kLogDirectoryName);
  TallyLines(report, "LOG", log, false);
  kept.log = log.filesKept + log.directoriesKept;
  const RemovalTally drinfo =
      DeleteSubtree(files, directory, product::kDrinfoDirectoryName);
  TallyLines(report, "DRINFO", drinfo, false);
  kept.drinfo = drinfo.filesKept + drinfo.directoriesKept;
  const RemovalTally scratch = DeleteScratchFiles(files, directory);
  TallyLines(report, "scratch files (*.tmp, *.log)", scratch, true);
  kept.scratch = scratch.filesKept;
  return kept;
}

}  // namespace cleanup
