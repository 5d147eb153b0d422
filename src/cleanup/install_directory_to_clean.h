// Decides whether the install directory read from the registry may be
// cleaned, on the path as Windows resolves it.
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"
#include "platform/system_info.h"
#include "report/report.h"

namespace cleanup {

// The install directory (text of the ANSI code page, converted once) in its
// full form and as a long path ("\\?\C:\Agent", "\\?\UNC\server\share\Agent"),
// or nothing when it must not be cleaned: a path that is not absolute (a
// relative, drive-relative or rooted one would be resolved against the
// current directory), a device path ("\\?\", "\\.\"), a drive's root or a
// share's root (however spelled: "C:\.", "C:\Agent\..\.."), or a path that
// cannot be converted or resolved. When nothing is returned, the report
// says why the cleanup is skipped.
std::optional<std::u16string> InstallDirectoryToClean(
    platform::SystemInfo& system, platform::Files& files,
    report::Report& report, const char* installPath);

}  // namespace cleanup
