#include "cleanup/pending_deletions.h"

#include <cstdint>
#include <optional>

#include "paths/full_path.h"
#include "platform/handles.h"
#include "product/constants.h"

namespace cleanup {

namespace {

// The value's data, asked again while it grows between the calls.
platform::Error ReadValue(platform::Registry& registry, platform::KeyHandle key,
                          std::vector<std::uint8_t>& data) {
  std::uint32_t size = 0;
  std::uint32_t type = 0;
  platform::Error error = registry.regQueryValueExW(
      key, product::kPendingRenamesValue, &type, nullptr, &size);
  while (error == platform::kErrorSuccess ||
         error == platform::kErrorMoreData) {
    data.assign(size, 0);
    error = registry.regQueryValueExW(key, product::kPendingRenamesValue, &type,
                                      data.data(), &size);
    if (error == platform::kErrorSuccess) {
      data.resize(size);
      return type == platform::kRegMultiSz ? platform::kErrorSuccess
                                           : platform::kErrorInvalidParameter;
    }
  }
  data.clear();
  return error;
}

// The strings of a REG_MULTI_SZ, each ended by its NUL; an unended last
// one counts too.
std::vector<std::u16string> Strings(const std::vector<std::uint8_t>& data) {
  std::vector<std::u16string> strings(1);
  for (std::size_t at = 0; at + 1 < data.size(); at += 2) {
    const auto unit = static_cast<char16_t>(data[at] | (data[at + 1] << 8));
    if (unit == u'\0') {
      strings.emplace_back();
    } else {
      strings.back() += unit;
    }
  }
  return strings;
}

}  // namespace

platform::Error ReadPendingDeletions(platform::Registry& registry,
                                     std::vector<std::u16string>& paths) {
  paths.clear();
  platform::KeyOwner key(registry);
  platform::Error error = registry.regOpenKeyEx(
      platform::kHkeyLocalMachine, product::kSessionManagerKey,
      platform::kKeyRead | platform::kKeyWow6464Key, key.receive());
  std::vector<std::uint8_t> data;
  if (error == platform::kErrorSuccess) {
    error = ReadValue(registry, key.get(), data);
  }
  if (error == platform::kErrorFileNotFound) {
    return platform::kErrorSuccess;  // nothing is pending
  }
  if (error != platform::kErrorSuccess) {
    return error;
  }
  // Pairs: a name, then its new name, empty for a deletion; an empty name
  // ends the list.
  const std::vector<std::u16string> strings = Strings(data);
  for (std::size_t i = 0; i + 1 < strings.size() && !strings[i].empty();
       i += 2) {
    const std::optional<paths::FullPath> place =
        paths::FullPath::FromNt(strings[i]);
    if (strings[i + 1].empty() && place) {
      paths.push_back(place->Long());
    }
  }
  return platform::kErrorSuccess;
}

std::vector<std::u16string> PendingBelow(
    platform::SystemInfo& system, const std::vector<std::u16string>& pending,
    std::u16string_view directory) {
  const std::optional<paths::FullPath> place =
      paths::FullPath::FromLong(directory)
          ? paths::FullPath::FromLong(directory)
          : paths::FullPath::FromFull(directory);
  std::vector<std::u16string> below;
  if (!place) {
    return below;
  }
  const std::u16string top = place->Long();
  for (const std::u16string& path : pending) {
    if (IsAtOrBelow(system, path, top)) {
      below.push_back(path);
    }
  }
  return below;
}

bool IsAtOrBelow(platform::SystemInfo& system, std::u16string_view path,
                 std::u16string_view directory) {
  const bool inside =
      path.size() == directory.size() ||
      (path.size() > directory.size() && path[directory.size()] == u'\\');
  return inside &&
         system.compareStringOrdinal(path.substr(0, directory.size()),
                                     directory, true) == platform::kCstrEqual;
}

bool IsPending(platform::SystemInfo& system,
               const std::vector<std::u16string>& pending,
               std::u16string_view path) {
  for (const std::u16string& entry : pending) {
    if (entry.size() == path.size() &&
        system.compareStringOrdinal(entry, path, true) ==
            platform::kCstrEqual) {
      return true;
    }
  }
  return false;
}

}  // namespace cleanup
