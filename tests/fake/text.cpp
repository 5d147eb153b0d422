/*
 * Case folding, null-tolerant argument text and splitting for the fakes; equality is defined
 * through upper, so the two cannot disagree on which names match.
 */
#include "fake/text.h"

#include <algorithm>
#include <cctype>

namespace fake {

std::string upper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) {
    // toupper is undefined for negative values other than EOF, so bytes from 0x80 up must pass
    // through unsigned char.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  });
  return result;
}

std::string text(const char* value) {
  return value == nullptr ? "(null)" : value;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return upper(a) == upper(b);
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    // At the last part end is npos and substr clamps to what is left, so empty text still gives
    // one empty part.
    parts.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) {
      return parts;
    }
    start = end + 1;
  }
}

}  // namespace fake
