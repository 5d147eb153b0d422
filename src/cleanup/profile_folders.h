// The profile folders the profile list records.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cleanup/system_folders.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace cleanup {

// The folder that holds the profiles: ProfilesDirectory of the profile
// list in the 64-bit registry view (REG_EXPAND_SZ, "%SystemDrive%\Users"),
// where Windows keeps it. Read there rather than asked of the shell, whose
// answer for this folder under Wine writes a value of its own into
// HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion on its first call.
std::optional<std::u16string> ProfilesDirectory(platform::Registry& registry,
                                                platform::SystemInfo& system);

// The default profile's folder ("the default profile folder") and each
// account's ("the profile folder of <its security identifier>", a byte
// beyond ASCII in its key's name shown as "?"), in the
// list's order, read from the profile list in the 64-bit registry view
// (see ReadFolderValue: a REG_EXPAND_SZ is expanded). An account whose
// path cannot be read is left out; none at all when the list does not
// open.
std::vector<SystemFolder> ProfileFolders(platform::Registry& registry,
                                         platform::SystemInfo& system);

}  // namespace cleanup
