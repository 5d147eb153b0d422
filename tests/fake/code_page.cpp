#include "fake/code_page.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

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

// Best-fit letters for Latin Extended-A (U+0100 to U+017F), '?' where the
// fake has none; the letters 1252 holds itself (Œ, Š, Ÿ, Ž and their small
// forms) come from its own table first.
constexpr char16_t kLatinExtendedAStart = 0x0100;
constexpr std::string_view kLatinExtendedABestFit =
    "AaAaAaCcCcCcCcDd"
    "DdEeEeEeEeEeGgGg"
    "GgGgHhHhIiIiIiIi"
    "Ii??JjKk?LlLlLlL"
    "lLlNnNnNn???OoOo"
    "Oo??RrRrRrSsSsSs"
    "??TtTtTtUuUuUuUu"
    "UuUuWwYy?ZzZz???";
static_assert(kLatinExtendedABestFit.size() == 0x80);

// The byte for a unit 1252 holds, or nothing.
std::optional<char> windows1252Byte(char16_t unit) {
  const auto* high =
      std::find(kWindows1252High.begin(), kWindows1252High.end(), unit);
  if (high != kWindows1252High.end()) {
    return static_cast<char>(kHighStart + (high - kWindows1252High.begin()));
  }
  if (unit < kHighStart || (unit >= kHighEnd && unit <= 0xFF)) {
    return static_cast<char>(unit);
  }
  return std::nullopt;
}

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
    bytes += windows1252Byte(unit).value_or('?');
  }
  return bytes;
}

std::string toWindows1252BestFit(std::u16string_view text) {
  std::string bytes;
  for (const char16_t unit : text) {
    if (const std::optional<char> byte = windows1252Byte(unit)) {
      bytes += *byte;
    } else if (unit >= kLatinExtendedAStart &&
               unit < kLatinExtendedAStart + kLatinExtendedABestFit.size()) {
      bytes += kLatinExtendedABestFit[unit - kLatinExtendedAStart];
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
