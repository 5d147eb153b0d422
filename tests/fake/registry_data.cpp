/*
 * Converts value data between the bytes an ANSI caller sees and the UTF-16 bytes kept, going
 * through UTF-16 units; types that are not strings pass through unchanged.
 */
#include "fake/registry_data.h"

#include "fake/code_page.h"

namespace fake {
namespace {

constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegExpandSz = 2;
constexpr std::uint32_t kRegMultiSz = 7;
constexpr unsigned kBitsPerByte = 8;
constexpr unsigned kByteMask = 0xFF;

}  // namespace

bool isStringType(std::uint32_t type) {
  return type == kRegSz || type == kRegExpandSz || type == kRegMultiSz;
}

std::vector<std::uint8_t> utf16Bytes(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : text) {
    // Low byte first: U+20AC becomes AC 20.
    bytes.push_back(static_cast<std::uint8_t>(unit & kByteMask));
    bytes.push_back(static_cast<std::uint8_t>(unit >> kBitsPerByte));
  }
  return bytes;
}

std::u16string utf16Units(const std::vector<std::uint8_t>& data) {
  std::u16string units;
  // Comparing at + 1 with the size drops an odd last byte, and also copes with empty data, where
  // size() - 1 would wrap.
  for (std::size_t at = 0; at + 1 < data.size(); at += 2) {
    units += static_cast<char16_t>(data[at] | (data[at + 1] << kBitsPerByte));
  }
  return units;
}

std::vector<std::uint8_t> keptFromAnsi(std::uint32_t type,
                                       std::vector<std::uint8_t> data) {
  if (!isStringType(type)) {
    return data;
  }
  // The length is passed explicitly, so zero bytes, such as those between REG_MULTI_SZ strings,
  // are converted too.
  return utf16Bytes(fromWindows1252(std::string_view(
      reinterpret_cast<const char*>(data.data()), data.size())));
}

std::vector<std::uint8_t> ansiFromKept(std::uint32_t type,
                                       const std::vector<std::uint8_t>& data) {
  if (!isStringType(type)) {
    return data;
  }
  const std::string text = toWindows1252BestFit(utf16Units(data));
  return {text.begin(), text.end()};
}

}  // namespace fake
