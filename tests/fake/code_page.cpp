#include "fake/code_page.h"

#include <algorithm>
#include <array>

#include "fake/wide_text.h"

namespace fake {
namespace {

// Bytes 0x80 to 0x9F of Windows-1252; every other byte is the code point
// of its value.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr unsigned char kHighStart = 0x80;
constexpr unsigned char kHighEnd = 0xA0;

}  // namespace

std::u16string fromWindows1252(std::string_view text) {
  std::u16string wide;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    wide += byte >= kHighStart && byte < kHighEnd
                ? kWindows1252High[byte - kHighStart]
                : static_cast<char16_t>(byte);
  }
  return wide;
}

std::string toWindows1252(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    const auto* high =
        std::find(kWindows1252High.begin(), kWindows1252High.end(), unit);
    if (high != kWindows1252High.end()) {
      bytes +=
          static_cast<char>(kHighStart + (high - kWindows1252High.begin()));
    } else if (unit < kHighStart || (unit >= kHighEnd && unit <= 0xFF)) {
      bytes += static_cast<char>(unit);
    } else {
      bytes += '?';
    }
  }
  return bytes;
}

std::optional<std::u16string> fromUtf8(std::string_view text, bool strict) {
  std::u16string wide = widen(text);
  // Well-formed UTF-8 comes back unchanged from the round trip.
  if (strict && narrow(wide) != text) {
    return std::nullopt;
  }
  return wide;
}

}  // namespace fake
