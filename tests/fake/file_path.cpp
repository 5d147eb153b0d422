/*
 * Reduces a path, purely as text, to a root and a list of parts, or to an error. parsePath strips
 * the prefix from a long-form path and otherwise calls fullPathName, where absolute joins the path
 * to the current directory before "." and ".." are resolved. Both forms then share the split into
 * root and parts and the checks on names.
 */
#include "fake/file_path.h"

#include <algorithm>
#include <tuple>

#include "fake/wide_text.h"

namespace fake {
namespace {

constexpr std::u16string_view kLongPrefix = u"\\\\?\\";
constexpr std::u16string_view kUncPart = u"UNC\\";
constexpr std::size_t kMaxPathUnits = platform::kMaxPath;

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() &&
         upper(text.substr(0, prefix.size())) == upper(prefix);
}

bool isSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

bool isDriveLetter(char16_t unit) {
  return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z');
}

std::vector<std::u16string> splitAt(std::u16string_view text,
                                    char16_t separator) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    // For the last part end is npos, so the count is too large and substr cuts it to what is left.
    // An empty text gives one empty part, and "a\" gives "a" and an empty part.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::u16string_view::npos) {
      return parts;
    }
    start = end + 1;
  }
}

// "\\server\share" and what follows it, with '/' already read as '\'.
std::pair<std::u16string, std::u16string> splitUnc(std::u16string_view path) {
  // The search starts at 2 to pass the two leading backslashes. "\\server\share\a" gives
  // "\\server\share" and "\a"; with no backslash after the share, the whole text is the root and
  // the rest is empty.
  const std::size_t serverEnd = path.find(u'\\', 2);
  if (serverEnd == std::u16string_view::npos) {
    return {std::u16string(path), {}};
  }
  const std::size_t shareEnd = path.find(u'\\', serverEnd + 1);
  if (shareEnd == std::u16string_view::npos) {
    return {std::u16string(path), {}};
  }
  return {std::u16string(path.substr(0, shareEnd)),
          std::u16string(path.substr(shareEnd))};
}

// The absolute form of a path, before its parts are resolved: the root
// and the rest.
std::pair<std::u16string, std::u16string> absolute(
    std::u16string path, std::u16string_view currentDirectory) {
  std::replace(path.begin(), path.end(), u'/', u'\\');
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') {
    return splitUnc(path);
  }
  if (path.size() >= 2 && isDriveLetter(path[0]) && path[1] == u':') {
    if (path.size() > 2 && path[2] == u'\\') {
      return {path.substr(0, 2), path.substr(2)};
    }
    const bool sameDrive =
        upperUnit(path[0]) ==
        upperUnit(currentDirectory.empty() ? u'C' : currentDirectory[0]);
    // With C:\Work as the current directory, "c:x" becomes "C:\Work\x" and "D:x" becomes "D:\\x".
    // The doubled backslash makes an empty part, which fullPathName drops.
    const std::u16string base = sameDrive ? std::u16string(currentDirectory)
                                          : path.substr(0, 2) + u"\\";
    return absolute(base + u"\\" + path.substr(2), currentDirectory);
  }
  const std::u16string current(currentDirectory);
  if (!path.empty() && path[0] == u'\\') {  // rooted on the current drive
    return absolute(current.substr(0, 2) + path, currentDirectory);
  }
  // The joined text goes through absolute again and must reach the drive or the UNC branch there,
  // so currentDirectory has to be a full path itself.
  return absolute(current + u"\\" + path, currentDirectory);
}

std::u16string trimmedLast(std::u16string part) {
  while (!part.empty() && (part.back() == u'.' || part.back() == u' ')) {
    part.pop_back();
  }
  return part;
}

}  // namespace

bool hasInvalidNameCharacter(std::u16string_view name) {
  for (const char16_t unit : name) {
    switch (unit) {
      case u'<':
      case u'>':
      case u':':
      case u'"':
      case u'/':
      case u'\\':
      case u'|':
      case u'?':
      case u'*':
        return true;
      default:
        if (unit < 0x20) {
          return true;
        }
    }
  }
  return false;
}

std::u16string fullPathName(std::u16string_view path,
                            std::u16string_view currentDirectory) {
  if (startsWithNoCase(path, kLongPrefix)) {
    return std::u16string(path);
  }
  const auto [root, rest] = absolute(std::u16string(path), currentDirectory);
  std::vector<std::u16string> parts;
  for (std::u16string& part : splitAt(rest, u'\\')) {
    // A ".." with nothing left to remove is dropped, so "C:\..\a" gives "C:\a".
    if (part == u"..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != u".") {
      parts.push_back(std::move(part));
    }
  }
  // Read from the path as given, because the split above has already lost a trailing separator. It
  // also protects the last part from trimming: "C:\a." becomes "C:\a", but "C:\a.\" stays as it
  // is.
  const bool separatorLast = !path.empty() && isSeparator(path.back());
  if (!parts.empty() && !separatorLast) {
    parts.back() = trimmedLast(parts.back());
    if (parts.back().empty()) {
      parts.pop_back();
    }
  }
  const bool unc = root.size() > 2 && root[0] == u'\\';
  std::u16string full = root;
  for (const std::u16string& part : parts) {
    full += u"\\" + part;
  }
  // With no parts left, a drive always ends in a backslash, while a share does so only if
  // something followed it: "C:" may become "C:\", but "\\server\share" stays bare. With parts, the
  // path's own ending decides.
  if (parts.empty() ? !unc || !rest.empty() : separatorLast) {
    full += u"\\";
  }
  return full;
}

ParsedPath parsePath(std::u16string_view path,
                     std::u16string_view currentDirectory, bool limited) {
  ParsedPath parsed;
  std::u16string body;
  const bool longForm = startsWithNoCase(path, kLongPrefix);
  if (longForm) {
    if (path.size() > kMaxLongPath) {
      parsed.error = kErrorFilenameExcedRange;
      return parsed;
    }
    body = path.substr(kLongPrefix.size());
    if (startsWithNoCase(body, kUncPart)) {
      // Keeps the backslash that ends "UNC\" and puts one more before it, so "UNC\server\share"
      // becomes "\\server\share" and splitUnc can read it.
      body = u"\\" + body.substr(kUncPart.size() - 1);  // "\\server\..."
    }
  } else {
    if (limited && path.size() >= kMaxPathUnits) {
      parsed.error = kErrorFilenameExcedRange;
      return parsed;
    }
    body = fullPathName(path, currentDirectory);
  }
  std::u16string rest;
  if (body.size() >= 2 && body[0] == u'\\' && body[1] == u'\\') {
    std::tie(parsed.root, rest) = splitUnc(body);
  } else if (body.size() >= 2 && isDriveLetter(body[0]) && body[1] == u':') {
    parsed.root = body.substr(0, 2);
    rest = body.substr(2);
  } else {
    parsed.error = kErrorInvalidName;
    return parsed;
  }
  if (rest.empty() || rest == u"\\") {
    return parsed;  // the root itself
  }
  // Only the long form gets here with such a rest, as in "\\?\C:a"; fullPathName puts a backslash
  // after the drive.
  if (rest[0] != u'\\') {
    parsed.error = kErrorInvalidName;
    return parsed;
  }
  for (std::u16string& part : splitAt(rest.substr(1), u'\\')) {
    if (part.empty() && !longForm) {
      continue;  // a trailing separator
    }
    if (part.empty() || part == u"." || part == u".." ||
        hasInvalidNameCharacter(part)) {
      parsed.error = kErrorInvalidName;
      // Parts accepted before the bad one are dropped, so a failed parse never shows half a path.
      parsed.parts.clear();
      return parsed;
    }
    parsed.parts.push_back(std::move(part));
  }
  return parsed;
}

}  // namespace fake
