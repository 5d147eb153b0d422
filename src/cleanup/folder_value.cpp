#include "cleanup/folder_value.h"

#include <cstdint>
#include <vector>

#include "product/constants.h"

namespace cleanup {

namespace {

// The longest path's units and a terminator, in bytes.
constexpr std::uint32_t kMaxValueBytes =
    (product::kMaxLongPathLength + 1) * sizeof(char16_t);
// A value rewritten longer between the size's query and the read is asked
// again, this many times at most.
constexpr int kReads = 3;

// The value's text up to its first terminator; a trailing odd byte is
// dropped.
std::optional<std::u16string> QueryText(platform::Registry& registry,
                                        platform::KeyHandle key,
                                        const char16_t* valueName,
                                        std::uint32_t& type) {
  std::uint32_t size = 0;
  platform::Error error =
      registry.regQueryValueExW(key, valueName, &type, nullptr, &size);
  for (int read = 0; read < kReads && error == platform::kErrorSuccess &&
                     size <= kMaxValueBytes;
       ++read) {
    std::vector<char16_t> text(size / sizeof(char16_t) + 1, u'\0');
    std::uint32_t capacity = size;
    error = registry.regQueryValueExW(
        key, valueName, &type, reinterpret_cast<std::uint8_t*>(text.data()),
        &capacity);
    if (error == platform::kErrorSuccess) {
      text[capacity / sizeof(char16_t)] = u'\0';
      return std::u16string(text.data());
    }
    if (error == platform::kErrorMoreData) {
      error = platform::kErrorSuccess;
      size = capacity;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::u16string> ReadFolderValue(platform::Registry& registry,
                                              platform::SystemInfo& system,
                                              platform::KeyHandle key,
                                              const char16_t* valueName) {
  std::uint32_t type = 0;
  std::optional<std::u16string> text =
      QueryText(registry, key, valueName, type);
  if (!text || text->empty()) {
    return std::nullopt;
  }
  if (type == platform::kRegSz) {
    return text;
  }
  std::u16string expanded;
  if (type != platform::kRegExpandSz ||
      system.expandEnvironmentStrings(*text, expanded) !=
          platform::kErrorSuccess ||
      expanded.empty()) {
    return std::nullopt;
  }
  return expanded;
}

}  // namespace cleanup
