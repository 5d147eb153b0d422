// Removes a directory with everything below it, as far as the platform
// allows.
#pragma once

#include <string>

#include "cleanup/removal_tally.h"
#include "platform/files.h"
#include "platform/handles.h"

namespace cleanup {

// Depth first: files are deleted on the way down, each directory on the
// way back up, the given directory last. The directory is given in the
// long-path form; its own directory is opened by that path, and the
// directory itself, like every entry below it, by its name in its parent's
// handle, never through a link, and deleted through its own handle, so
// that nothing swapped in at a name during the walk can lead it elsewhere.
// A directory is walked only when both its listing and its handle say it
// is a plain directory; any other directory, a link among them, is only
// asked to go itself, so whatever a link points to is untouched. Every
// entry is handled by the name it is stored under, at any depth up to the
// system's path limit; an entry whose path would pass it stays. A file
// that cannot be deleted (read-only, in use) stays, and with it every
// directory on its path. The walk keeps its levels on the heap, so no
// depth can exhaust the stack. Errors are silent; what was deleted and kept
// is counted in the tally returned.
RemovalTally DeleteTree(platform::Files& files,
                        const std::u16string& directory);

// The walk itself, of a directory already open (with the right to delete
// and list it) and found a plain directory on its handle, at path in the
// long-path form; the directory is deleted last and its handle closed.
void DeleteOpenTree(platform::Files& files, platform::EntryOwner directory,
                    std::u16string path, RemovalTally& tally);

}  // namespace cleanup
