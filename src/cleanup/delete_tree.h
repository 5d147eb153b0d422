// Removes a directory with everything below it, as far as the platform
// allows.
#pragma once

#include "platform/files.h"

namespace cleanup {

// Depth first: files are deleted on the way down, each directory removed on
// the way back up, the given directory last. A file that cannot be deleted
// (read-only, in use) stays, and with it every directory on its path. A
// directory link is never descended into: only the link itself is asked to
// go, so whatever it points to is untouched. An entry whose path would not
// fit the path limit is passed over and stays. Errors are silent.
void DeleteTree(platform::Files& files, const char* directory);

}  // namespace cleanup
