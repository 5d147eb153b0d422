// Removes the scratch files at the top level of a directory.
#pragma once

#include <string>

#include "cleanup/removal_tally.h"
#include "platform/files.h"

namespace cleanup {

// Deletes every file directly in the directory (given in the long-path
// form) whose own name, as stored, ends in ".tmp" or ".log", whatever its
// case. Subdirectories are not searched, a directory named like a scratch
// file stays, and so does a file that the platform's pattern returns only
// through its short 8.3 name ("agent.tmpl" for "*.tmp"). Errors are
// silent; the tally counts what was deleted and kept.
RemovalTally DeleteScratchFiles(platform::Files& files,
                                const std::u16string& directory);

}  // namespace cleanup
