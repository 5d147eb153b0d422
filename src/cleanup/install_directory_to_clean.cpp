#include "cleanup/install_directory_to_clean.h"

#include <string_view>

#include "product/constants.h"

namespace cleanup {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "X:\..." or "\\server\...": the two forms that name a place without a
// current directory. After "\\", a '?' or '.' starts a device path.
bool IsAbsolute(std::u16string_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' &&
      IsSeparator(path[2])) {
    return true;
  }
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         !IsSeparator(path[2]) && path[2] != u'?' && path[2] != u'.';
}

// The long-path form of a full path, or nothing for a root: "C:\" or
// "\\server\share" (or a server without a share) leaves nothing below it.
std::optional<std::u16string> LongForm(std::u16string full) {
  while (!full.empty() && full.back() == u'\\') {
    full.pop_back();
  }
  if (full.size() > 3 && IsDriveLetter(full[0]) && full[1] == u':' &&
      full[2] == u'\\') {
    return product::kLongPathPrefix + full;
  }
  if (full.size() < 2 || full[0] != u'\\' || full[1] != u'\\') {
    return std::nullopt;
  }
  const std::size_t serverEnd = full.find(u'\\', 2);
  const std::size_t shareEnd = serverEnd == std::u16string::npos
                                   ? std::u16string::npos
                                   : full.find(u'\\', serverEnd + 1);
  if (shareEnd == std::u16string::npos || serverEnd == 2 ||
      shareEnd == serverEnd + 1) {
    return std::nullopt;
  }
  return product::kLongUncPrefix + full.substr(2);
}

}  // namespace

std::optional<std::u16string> InstallDirectoryToClean(
    platform::SystemInfo& system, platform::Files& files,
    const char* installPath) {
  // A byte the code page does not define fails rather than become a
  // stand-in character that could name another directory.
  std::u16string wide;
  if (system.multiByteToWideChar(platform::kCpAcp, platform::kMbErrInvalidChars,
                                 installPath,
                                 wide) != platform::kErrorSuccess ||
      !IsAbsolute(wide)) {
    return std::nullopt;
  }
  std::u16string full;
  if (files.getFullPathName(wide, full) != platform::kErrorSuccess) {
    return std::nullopt;
  }
  return LongForm(std::move(full));
}

}  // namespace cleanup
