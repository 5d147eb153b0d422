// The system's own folders, whose roots the install directory cleanup never
// works in, read from the system where it keeps them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace cleanup {

// One of the system's folders: how the report names it ("the Windows
// directory", "the profile folder of S-1-5-21-...") and its full path as
// the system gives it.
struct SystemFolder {
  std::string name;
  std::u16string path;
};

// The Windows directory, the system directory, the 32-bit system directory,
// Program Files (64-bit, then x86), the program-data folder, the profiles
// folder, the public and the default profile folders and each account's
// profile folder, in that order. The known folders come from the shell;
// the 64-bit Program Files, which a 32-bit program is not given as one,
// from the 64-bit registry view; the profiles from the profile list (see
// ProfileFolders). A folder that cannot be read is left out, and one that
// is another's (on 32-bit Windows the 32-bit system directory is the
// system directory, the x86 Program Files the only one) is given once,
// under its first name (see SamePath). Nothing is written anywhere.
std::vector<SystemFolder> SystemFolders(platform::Files& files,
                                        platform::Registry& registry,
                                        platform::SystemInfo& system);

// The folder among folders that a directory is, or nullptr: first by text
// (the directory's resolved path, or its final path, the same as a
// folder's path; see SamePath), so that the folder is named as the path
// names it; then by final path, the directory's the same as the folder's
// own (see FinalPathOf), for a folder that is a link or is reached through
// one. A folder whose final path cannot be read is compared by text only.
const SystemFolder* SystemFolderAt(platform::Files& files,
                                   platform::SystemInfo& system,
                                   const std::vector<SystemFolder>& folders,
                                   std::u16string_view resolvedPath,
                                   std::u16string_view finalPath);

}  // namespace cleanup
