// Removes a directory with everything below it, as far as the platform
// allows.
#pragma once

#include <string>

#include "cleanup/at_restart.h"
#include "cleanup/removal_tally.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace cleanup {

// The walk of a directory already open (with the right to delete and list
// it) and found a plain directory on its handle, at path in the long-path
// form. Depth first: files are deleted on the way down, each directory on
// the way back up, the given directory last, its handle closed. Every entry
// below it is opened by its name in its parent's handle, never through a
// link, and deleted through its own handle, so that nothing swapped in at a
// name during the walk can lead it elsewhere. A directory is walked only
// when both its listing and its handle say it is a plain directory; any
// other directory, a link among them, is only asked to go itself, so
// whatever a link points to is untouched. Every entry is handled by the
// name it is stored under, at any depth up to the system's path limit; an
// entry whose path would pass it stays. An entry gone between the listing
// and its open is counted as such, neither deleted nor kept; one held open
// for a moment, or a directory not yet empty, is tried again briefly. A
// file that cannot be deleted (read-only, in use) stays, and with it every
// directory on its path; with InUse::kAtRestart a file kept only because
// it is in use is scheduled for deletion at the next restart instead, and
// a directory that holds nothing else after it (see AtRestart). The
// walk keeps its levels on the heap, so no
// depth can exhaust the stack. Errors are silent; what was deleted and
// kept is counted in the tally.
// above holds the directories from the install directory down to the
// directory's parent, for the checks before a deletion at the restart.
void DeleteOpenTree(platform::Files& files, platform::Clock& clock,
                    AtRestart& atRestart, const PlacesOnPath& above,
                    platform::EntryOwner directory, std::u16string path,
                    RemovalTally& tally);

}  // namespace cleanup
