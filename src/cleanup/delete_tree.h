// Removes a directory with everything below it, as far as the platform
// allows.
#pragma once

#include <string>

#include "cleanup/removal_tally.h"
#include "platform/files.h"

namespace cleanup {

// Depth first: files are deleted on the way down, each directory removed on
// the way back up, the given directory last. The directory is given in the
// long-path form, and every entry is handled by the name it is stored
// under, at any depth up to the system's path limit; an entry whose path
// would pass it stays. A file that cannot be deleted (read-only, in use)
// stays, and with it every directory on its path. A directory link is
// never descended into: only the link itself is asked to go, so whatever it
// points to is untouched. The walk keeps its levels on the heap, so no depth
// can exhaust the stack. Errors are silent; what was deleted and kept is
// counted in the tally returned.
RemovalTally DeleteTree(platform::Files& files,
                        const std::u16string& directory);

}  // namespace cleanup
