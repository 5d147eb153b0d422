/*
 * Books each removal result in the tally in one of three ways: the ordinary count, left to the
 * restart once the schedule is accepted, or kept with both errors when it is refused. Scheduling
 * needs kAtRestart and one particular error for each kind of entry.
 */
#include "cleanup/at_restart.h"

namespace cleanup {

namespace {

platform::Error ScheduleDeletion(platform::Files& files,
                                 const std::u16string& path) {
  // A null new name together with the delay flag asks for deletion, not a move.
  return files.moveFileEx(path, nullptr, platform::kMovefileDelayUntilReboot);
}

}  // namespace

void CountFile(platform::Files& files, InUse inUse, RemovalTally& tally,
               const std::u16string& path, platform::Error error,
               std::uint32_t attributes) {
  if (inUse != InUse::kAtRestart || error != platform::kErrorSharingViolation ||
      ReasonFor(error, attributes) != KeptReason::kInUse) {
    Count(tally, false, path, error, attributes);
    return;
  }
  const platform::Error scheduled = ScheduleDeletion(files, path);
  if (scheduled == platform::kErrorSuccess) {
    tally.AtRestart(false, path, KeptReason::kInUse, error);
  } else {
    tally.Kept(false, path, KeptReason::kInUse, error, scheduled);
  }
}

void CountDirectory(platform::Files& files, InUse inUse, RemovalTally& tally,
                    const std::u16string& path, platform::Error error,
                    bool holdsOnlyScheduled) {
  // A directory that did go is counted here too: its error is success, not "not empty".
  if (inUse != InUse::kAtRestart || !holdsOnlyScheduled ||
      error != platform::kErrorDirNotEmpty) {
    Count(tally, true, path, error, platform::kFileAttributeDirectory);
    return;
  }
  const platform::Error scheduled = ScheduleDeletion(files, path);
  if (scheduled == platform::kErrorSuccess) {
    tally.AtRestart(true, path, KeptReason::kNotEmpty, error);
  } else {
    tally.Kept(true, path, KeptReason::kNotEmpty, error, scheduled);
  }
}

}  // namespace cleanup
