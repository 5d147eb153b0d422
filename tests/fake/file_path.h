// How the file functions read a path: the long-path form ("\\?\") taken as
// given, any other path resolved to its full form first, as
// GetFullPathNameW does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace fake {

using platform::kErrorFilenameExcedRange;
using platform::kErrorInvalidName;
// The longest path the system takes, in UTF-16 units, terminator excluded.
inline constexpr std::size_t kMaxLongPath = 32767;

struct ParsedPath {
  platform::Error error = platform::kErrorSuccess;
  std::u16string root;  // "C:" or "\\server\share"
  std::vector<std::u16string> parts;
};

// GetFullPathNameW: '/' separates as '\' does, a run of separators counts
// as one, "." and ".." are resolved (never above a drive's root or a
// share), trailing dots and spaces of the last part are dropped and a
// trailing separator is kept. A relative path ("Agent"), a drive-relative
// one ("C:Agent") and a rooted one ("\Agent") are resolved against the
// current directory. The long-path form comes back unchanged.
std::u16string fullPathName(std::u16string_view path,
                            std::u16string_view currentDirectory);

// A path handed to a file function. The long-path form "\\?\C:\..." or
// "\\?\UNC\server\share\..." is split at backslashes only and never
// normalized: an empty, "." or ".." part, or a character no name may hold
// ('/' among them), is an invalid name (123); it may be 32,767 units long.
// Any other path is resolved with fullPathName first; when limited, one of
// 260 units or more is refused (206), as without long-path support.
ParsedPath parsePath(std::u16string_view path,
                     std::u16string_view currentDirectory, bool limited);

// Whether a name holds a character no file name may hold.
bool hasInvalidNameCharacter(std::u16string_view name);

}  // namespace fake
