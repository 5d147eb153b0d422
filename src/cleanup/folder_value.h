// Reads a folder's path that Windows keeps in a registry value.
#pragma once

#include <optional>
#include <string>

#include "platform/registry.h"
#include "platform/system_info.h"

namespace cleanup {

// The path in the value of the open key, read with the wide function: a
// REG_SZ as stored, a REG_EXPAND_SZ expanded in the run's own environment,
// up to the first terminator. Nothing for a value that is missing, empty,
// of another type, longer than the longest path, or cannot be read or
// expanded.
std::optional<std::u16string> ReadFolderValue(platform::Registry& registry,
                                              platform::SystemInfo& system,
                                              platform::KeyHandle key,
                                              const char16_t* valueName);

}  // namespace cleanup
