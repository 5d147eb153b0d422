// Full paths compared as the file system compares them, and where a folder
// really is.
#pragma once

#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/system_info.h"

namespace cleanup {

// Whether two full paths name the same place as the file system reads
// names: without regard to case through the system's upper-case table, one
// unit for one (CompareStringOrdinal), so "C:\Windows" is "c:\WINDOWS" and
// "C:\Агент" is "c:\АГЕНТ". Trailing backslashes do not count ("C:\Users\"
// is "C:\Users"), nor does the long-path form ("\\?\C:\Users" is
// "C:\Users", "\\?\UNC\server\share" is "\\server\share"), so that a final
// path compares with a path as given (see paths::FullPath). Text that is
// neither a full path nor one in the long-path form (empty, relative, a device
// path) is no place: it is never the same as any path.
bool SamePath(platform::SystemInfo& system, std::u16string_view a,
              std::u16string_view b);

// Where the directory at path (a full path, "C:\Windows" or
// "\\server\share\folder", or one in the long-path form) really is, every
// link on the way resolved: GetFinalPathNameByHandleW of the directory
// opened through its links with the least access that reads it, in the
// long-path form ("\\?\C:\Windows"). For a 32-bit program on 64-bit
// Windows the system directory opens as the 32-bit one, as any path does.
// The error of the open or the read, with finalPath empty, otherwise (3
// for text that is no full path).
platform::Error FinalPathOf(platform::Files& files, std::u16string_view path,
                            std::u16string& finalPath);

}  // namespace cleanup
