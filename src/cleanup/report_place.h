// Where a report the command line asks for (/LOG) may go. The run must
// neither keep nor delete its own report, and the report must be a file:
// so a path inside what the cleanup deletes, or one that names a device,
// is not used, and a directory takes the report under its usual name.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/system_info.h"
#include "report/create_report_file.h"

namespace cleanup {

// How the run takes the path asked for, installDirectory being the agent's
// install directory as the registry gives it (empty when unknown):
// - refused when its last part is a device's name (NUL, CON, PRN, AUX,
//   COM1-9, LPT1-9, CONIN$, CONOUT$, with any extension or trailing
//   spaces, in any case), or it is a device path ("\\.\", "\\?\");
// - a directory when it ends in a backslash (or '/') or names an existing
//   directory (GetFileAttributesW): the report goes in it;
// - refused when the file it makes (in a directory, the report's usual
//   name, which ends in ".log") is inside the install directory's LOG or
//   DRINFO, or is a top-level scratch file of it (its name ending in
//   ".log" or ".tmp"): compared where the directories really are, every
//   link and short name resolved where they exist (GetFinalPathNameByHandle),
//   as full paths otherwise;
// - otherwise the file asked for. A path that is not a full path is left to
//   the report's creation, which refuses it.
report::AskedPlace PlaceAskedReport(platform::Files& files,
                                    platform::SystemInfo& system,
                                    const std::u16string& asked,
                                    std::u16string_view installDirectory);

// Whether the name is one the device namespace takes in every directory.
bool IsDeviceName(std::u16string_view name);

}  // namespace cleanup
