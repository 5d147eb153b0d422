// Removes the scratch files at the top level of a directory.
#pragma once

#include <string>
#include <string_view>

#include "cleanup/at_restart.h"
#include "cleanup/removal_tally.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace cleanup {

// Deletes every file directly in the directory open with the right to
// list it, at directory in the long-path form, whose own name, as stored,
// ends in ".tmp" or ".log", whatever its case: the ".tmp" files first,
// then the ".log" files. Each is opened by its name in that handle, never
// through a link, and deleted through its own handle; one held open for a
// moment is tried again briefly. Subdirectories are not searched, a
// directory named like a scratch file stays, and so does a file whose name
// only its short 8.3 name makes look like one ("agent.tmpl",
// "AGENT~1.TMP"). A file in use is kept, or left to the next restart, as
// atRestart decides. Errors are silent; the tally counts what was deleted, kept
// and left to the restart.
// Whether a file of that name at the install directory's top is one of the
// scratch files this removes: its name ends in ".tmp" or ".log".
bool IsScratchName(std::u16string_view name);

RemovalTally DeleteScratchFilesIn(platform::Files& files,
                                  platform::Clock& clock,
                                  platform::EntryHandle opened,
                                  const std::u16string& directory,
                                  AtRestart& atRestart);

}  // namespace cleanup
