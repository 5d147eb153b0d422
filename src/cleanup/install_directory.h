// The cleanup of the agent's install directory.
#pragma once

#include <string>

#include "cleanup/removal_tally.h"
#include "platform/files.h"

namespace cleanup {

// Removes the "LOG" and "DRINFO" subtrees and the top-level scratch files of
// the install directory, given in the long-path form (see
// InstallDirectoryToClean). Everything else in it stays, "DeIsL1.isu"
// included. The install directory is opened once, by its path: it may be a
// link, and is cleaned where it leads. Everything in it is opened by name
// in its handle (see DeleteSubtree and DeleteScratchFilesIn): a "LOG" or
// "DRINFO" that is itself a directory link is not walked, only the link is
// asked to go. Returns what went and what stayed.
InstallDirectoryCleanup CleanInstallDirectory(platform::Files& files,
                                              const std::u16string& directory);

}  // namespace cleanup
