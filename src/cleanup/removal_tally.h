// What a removal did: how many files and directories it deleted and kept,
// and, for the first few kept, their paths and why they stayed.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/types.h"
#include "product/constants.h"

namespace cleanup {

enum class KeptReason {
  kInUse,          // held open by another process (sharing violation)
  kReadOnly,       // a read-only file
  kDenied,         // access denied for another reason
  kLink,           // a directory link whose removal failed
  kNotEmpty,       // a directory something inside it stayed in
  kTooLong,        // its path would pass the system's path limit
  kUnlisted,       // a directory whose entries could not be listed
  kDeletePending,  // another program's deletion of it is under way
  kOther,          // any other error
};

struct KeptEntry {
  std::u16string path;
  KeptReason reason = KeptReason::kOther;
  platform::Error error = platform::kErrorSuccess;
  // Why its deletion at the next restart could not be asked for, when it
  // was asked for.
  platform::Error restartError = platform::kErrorSuccess;
  bool directory = false;
  // Why its deletion at the next restart was not asked for, when it would
  // have been: who can change what is on its path ("LOG\a can be changed
  // by Users"), as the report gives it.
  std::string notScheduled;
};

// What stood at the path a removal was given.
enum class Found {
  kDirectory,  // a plain directory, walked
  kLink,       // a directory link: only the link itself is asked to go
  kFile,       // a file, not a directory: it stays
  kNothing,    // nothing at all
};

// Errors that say a path is not there: no file, no path, no drive, no
// server or share.
inline bool IsAbsent(platform::Error error) {
  return error == platform::kErrorFileNotFound ||
         error == platform::kErrorPathNotFound ||
         error == platform::kErrorInvalidDrive ||
         error == platform::kErrorBadNetPath ||
         error == platform::kErrorBadNetName;
}

// Errors of an entry's open that say it went between the listing and the
// open: deleted by someone else, it is neither deleted nor kept by the run.
inline bool IsGone(platform::Error error) {
  return error == platform::kErrorFileNotFound ||
         error == platform::kErrorPathNotFound;
}

struct RemovalTally {
  Found found = Found::kDirectory;
  // A search of the directory that failed for a reason other than finding
  // nothing.
  platform::Error searchError = platform::kErrorSuccess;
  std::size_t filesDeleted = 0;
  std::size_t directoriesDeleted = 0;
  std::size_t filesKept = 0;
  std::size_t directoriesKept = 0;
  // Listed, but gone by the time it was opened.
  std::size_t vanished = 0;
  // Left to the next restart: scheduled for deletion by their paths.
  std::size_t filesAtRestart = 0;
  std::size_t directoriesAtRestart = 0;
  // The first kept and the first left to the restart, as many as the
  // report lists.
  std::vector<KeptEntry> kept;
  std::vector<KeptEntry> atRestart;

  void Deleted(bool directory) {
    ++(directory ? directoriesDeleted : filesDeleted);
  }
  void Kept(bool directory, const std::u16string& path, KeptReason reason,
            platform::Error error,
            platform::Error restartError = platform::kErrorSuccess,
            std::string notScheduled = {}) {
    ++(directory ? directoriesKept : filesKept);
    if (kept.size() < product::kReportListEntries) {
      kept.push_back({path, reason, error, restartError, directory,
                      std::move(notScheduled)});
    }
  }
  void AtRestart(bool directory, const std::u16string& path, KeptReason reason,
                 platform::Error error) {
    ++(directory ? directoriesAtRestart : filesAtRestart);
    if (atRestart.size() < product::kReportListEntries) {
      atRestart.push_back(
          {path, reason, error, platform::kErrorSuccess, directory, {}});
    }
  }
};

// Why a deletion that failed with error left the entry; read-only is told
// from the entry's own attributes.
inline KeptReason ReasonFor(platform::Error error, std::uint32_t attributes) {
  if ((attributes & platform::kFileAttributeReparsePoint) != 0) {
    return KeptReason::kLink;
  }
  switch (error) {
    case platform::kErrorSharingViolation:
      return KeptReason::kInUse;
    case platform::kErrorAccessDenied:
      return (attributes & platform::kFileAttributeReadOnly) != 0
                 ? KeptReason::kReadOnly
                 : KeptReason::kDenied;
    case platform::kErrorDirNotEmpty:
      return KeptReason::kNotEmpty;
    case platform::kErrorDeletePending:
      return KeptReason::kDeletePending;
    default:
      return KeptReason::kOther;
  }
}

// Counts the result of opening or deleting one listed entry.
inline void Count(RemovalTally& tally, bool directory,
                  const std::u16string& path, platform::Error error,
                  std::uint32_t attributes) {
  if (error == platform::kErrorSuccess) {
    tally.Deleted(directory);
  } else if (IsGone(error)) {
    ++tally.vanished;
  } else {
    tally.Kept(directory, path, ReasonFor(error, attributes), error);
  }
}

}  // namespace cleanup
