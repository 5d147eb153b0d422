// What Windows already holds for the next restart: the deletions
// MoveFileExW asked for, this run's or an earlier one's, kept in the
// registry until the system starts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/system_info.h"

namespace cleanup {

// The deletions PendingFileRenameOperations holds, in order, as full paths
// in the long-path form ("\\?\C:\Agent\LOG\a.log"); renames, and names
// that are no full path, are left out. No value is no deletion (success);
// another error of the open or the read is returned, with none.
platform::Error ReadPendingDeletions(platform::Registry& registry,
                                     std::vector<std::u16string>& paths);

// Those of pending at directory (a full path, in the long-path form or
// not) or below it, in order: what an earlier run left to the restart
// there and the restart has not yet done.
std::vector<std::u16string> PendingBelow(
    platform::SystemInfo& system, const std::vector<std::u16string>& pending,
    std::u16string_view directory);

// Whether path (in the long-path form) is directory (the same) or below it,
// compared as the file system compares names.
bool IsAtOrBelow(platform::SystemInfo& system, std::u16string_view path,
                 std::u16string_view directory);

// Whether path is among pending, compared as the file system compares
// names.
bool IsPending(platform::SystemInfo& system,
               const std::vector<std::u16string>& pending,
               std::u16string_view path);

}  // namespace cleanup
