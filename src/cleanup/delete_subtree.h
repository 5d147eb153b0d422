// Removes one named directory of an open directory with everything below
// it: "LOG" and "DRINFO" of the install directory.
#pragma once

#include <string>

#include "cleanup/at_restart.h"
#include "cleanup/removal_tally.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace cleanup {

// The directory name in the open directory parent (at parentPath, in the
// long-path form) is looked at before any walk: its own attributes are
// read (a link is not followed for that), it is opened by name in parent's
// handle without following a link, and only when both say it is a plain
// directory is it walked. One that is itself a directory link, wherever it
// points, is treated exactly like a link inside a tree: only the link is
// asked to go. One that is a file, or whose attributes cannot be read, is
// not walked either; it is only asked to go as a directory, which fails
// unless it is an empty directory or a link. A missing one is not present.
// What is in use is kept, or left to the next restart, as atRestart
// decides; parent is the install directory.
RemovalTally DeleteSubtree(platform::Files& files, platform::Clock& clock,
                           platform::EntryHandle parent,
                           const std::u16string& parentPath,
                           const std::u16string& name, AtRestart& atRestart);

// The tally of a directory at path whose parent could not be opened:
// nothing there when the path leads nowhere (2, 3), else kept with the
// error.
RemovalTally Unreachable(const std::u16string& path, platform::Error error);

}  // namespace cleanup
