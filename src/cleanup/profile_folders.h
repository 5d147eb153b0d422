// The profile folders the profile list records.
#pragma once

#include <vector>

#include "cleanup/system_folders.h"
#include "platform/registry.h"
#include "platform/system_info.h"

namespace cleanup {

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
