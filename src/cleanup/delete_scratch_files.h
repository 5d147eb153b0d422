// Removes the scratch files at the top level of a directory.
#pragma once

#include <string>

#include "cleanup/removal_tally.h"
#include "platform/files.h"

namespace cleanup {

// Deletes every file directly in the directory (given in the long-path
// form, and opened by it, through a link if it is one) whose own name, as
// stored, ends in ".tmp" or ".log", whatever its case: the ".tmp" files
// first, then the ".log" files. Subdirectories are not searched, a
// directory named like a scratch file stays, and so does a file whose name
// only its short 8.3 name makes look like one ("agent.tmpl", "AGENT~1.TMP").
// Errors are silent; the tally counts what was deleted and kept.
RemovalTally DeleteScratchFiles(platform::Files& files,
                                const std::u16string& directory);

// The same in a directory already open with the right to list it, at
// directory: each file is opened by its name in that handle, never through
// a link, and deleted through its own handle.
RemovalTally DeleteScratchFilesIn(platform::Files& files,
                                  platform::EntryHandle opened,
                                  const std::u16string& directory);

}  // namespace cleanup
