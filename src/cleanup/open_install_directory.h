// Decides whether the install directory read from the registry may be
// cleaned, and opens it for the cleanup: every rule is checked here, the
// last ones on the open handle, and one line says why a cleanup is skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "paths/full_path.h"
#include "platform/files.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "report/report.h"

namespace cleanup {

// The install directory to clean: the path it is shown as and its handle,
// opened once by that path to list it (through a link if it is one: it is
// cleaned where it leads). When the open failed, the handle is not valid
// and openError says why (nothing there, a file there, refused).
struct InstallDirectory {
  paths::FullPath path;
  platform::EntryOwner opened;
  platform::Error openError = platform::kErrorSuccess;
  // Where the open directory leads, every link and short name resolved;
  // nothing when it did not open.
  std::optional<paths::FullPath> leadsTo;
};

// The places the directory is known by, in the shown form: as written
// and, where it differs, where it leads.
[[nodiscard]] std::vector<std::u16string> ShownPlaces(
    const InstallDirectory& directory);

// What the decision reads: the file system, and where the system keeps its
// own folders (the registry, the shell's known folders, the environment).
struct Sources {
  platform::Files& files;
  platform::Registry& registry;
  platform::SystemInfo& system;
};

// The install directory (UTF-16 as read from the registry, with no
// conversion), or nothing when it must not be cleaned: no path; a path
// that is not absolute (a relative, drive-relative or rooted one would be
// resolved against the current directory); a device path ("\\?\",
// "\\.\"); a drive's or a share's root however spelled ("C:\.",
// "C:\Agent\..\.."); a path that cannot be resolved; or a directory that,
// once open, leads to a root (every link resolved) or whose final path
// cannot be read; or one of the system's own folders (the Windows and
// system directories, Program Files, the program-data and profiles folders,
// each profile's root: see SystemFolders), by its text or where it leads.
// When nothing is returned, the report says why.
[[nodiscard]] std::optional<InstallDirectory> OpenInstallDirectory(
    const Sources& sources, report::Report& report,
    std::u16string_view installPath);

}  // namespace cleanup
