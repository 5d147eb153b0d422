/*
 * Escapes the text in one pass, one UTF-16 unit at a time, so surrogate pairs need no handling of
 * their own.
 */
#include "report/json_text.h"

namespace report {

std::string JsonString(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string json = "\"";
  for (const char16_t unit : text) {
    if (unit == u'"' || unit == u'\\') {
      json += '\\';
      json += static_cast<char>(unit);
    } else if (unit >= 0x20 && unit <= 0x7E) {
      json += static_cast<char>(unit);
    } else {
      json += "\\u";
      // Highest four bits first: U+00E9 appends 0, 0, e, 9.
      for (int shift = 12; shift >= 0; shift -= 4) {
        json += kHex[(unit >> shift) & 0xF];
      }
    }
  }
  json += '"';
  return json;
}

}  // namespace report
