// Decides whether the install directory read from the registry may be
// cleaned, on the path as Windows resolves it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "report/report.h"

namespace cleanup {

// The install directory (UTF-16 as read from the registry, with no
// conversion) in its full form and as a long path ("\\?\C:\Agent",
// "\\?\UNC\server\share\Agent"), or nothing when it must not be cleaned: a
// path that is not absolute (a relative, drive-relative or rooted one would
// be resolved against the current directory), a device path ("\\?\",
// "\\.\"), a drive's root or a share's root (however spelled: "C:\.",
// "C:\Agent\..\.."), or a path that cannot be resolved. When nothing is
// returned, the report says why the cleanup is skipped.
std::optional<std::u16string> InstallDirectoryToClean(
    platform::Files& files, report::Report& report,
    std::u16string_view installPath);

// Whether a path in the long-path form ("\\?\C:\", "\\?\UNC\server\
// share") is a drive's or a share's root, or nothing below one: the paths
// the cleanup never works in.
bool IsRootPath(const std::u16string& longPath);

}  // namespace cleanup
