/*
 * Converts between the ANSI code page, UTF-16 and UTF-8, and formats the small pieces that report
 * lines are built from. Append and Decode are the shared base: Utf8 and VisibleLine encode through
 * the first, Utf16 and VisibleLine read through the second, and AnsiToUtf8 goes by way of UTF-16
 * to Utf8. Malformed UTF-8 or UTF-16 is replaced and not rejected, so callers have no error to
 * handle.
 */
#include "report/report_text.h"

namespace report {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kControlPictures = 0x2400;  // U+2400 pictures NUL
constexpr char32_t kDeletePicture = 0x2421;

// Picks the shortest UTF-8 form for c, which must not be a surrogate; callers replace those first.
// U+20AC takes the three-byte form, E2 82 AC.
void Append(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | (c >> 6));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += static_cast<char>(0xE0 | (c >> 12));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (c >> 18));
    text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c < 0xE000; }

// Decodes one UTF-8 sequence at text[i], advancing i; U+FFFD for a byte
// that starts no valid sequence (overlong forms and surrogates included).
char32_t Decode(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) {
    return lead;
  }
  int more = 0;
  char32_t c = 0;
  // The smallest value that needs this many bytes. C0 AF decodes to 0x2F, below 0x80, and is
  // refused as overlong.
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    more = 1, c = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, c = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, c = lead & 0x07, least = 0x10000;
  } else {
    // A continuation byte with no lead, or F8 to FF; just this one byte is consumed.
    return kReplacement;
  }
  for (int k = 0; k < more; ++k) {
    if (i >= text.size() ||
        (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // The byte that broke the sequence is not consumed, so decoding resumes on it: E2 41 gives
      // U+FFFD, then "A".
      return kReplacement;
    }
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  if (c < least || c > 0x10FFFF || IsSurrogate(c)) {
    return kReplacement;
  }
  return c;
}

}  // namespace

std::string Utf8(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() &&
        text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      // Joins a surrogate pair, and ++i steps over its low half: D83D DE00 gives 0x10000 + 0xF400
      // + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (IsSurrogate(c)) {
      c = kReplacement;
    }
    Append(result, c);
  }
  return result;
}

std::string AnsiToUtf8(platform::SystemInfo& system, std::string_view text) {
  if (text.empty()) {
    return {};
  }
  // No flags: a byte the code page does not define still shows, as the
  // code page's stand-in character.
  std::u16string wide;
  if (system.multiByteToWideChar(platform::kCpAcp, 0, text, wide) !=
      platform::kErrorSuccess) {
    std::string fallback(text);
    for (char& c : fallback) {
      c = static_cast<unsigned char>(c) < 0x80 ? c : '?';
    }
    return fallback;
  }
  return Utf8(wide);
}

std::string VisibleLine(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t c = Decode(text, i);
    if (c < 0x20) {
      c += kControlPictures;
    } else if (c == 0x7F) {
      c = kDeletePicture;
    } else if (c == 0x85 || c == 0x2028 || c == 0x2029) {
      c = kReplacement;  // next line, line and paragraph separators
    }
    Append(line, c);
  }
  return line;
}

std::u16string Utf16(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t c = Decode(text, i);
    // Above U+FFFF a character needs two units, ten bits in each, once 0x10000 is taken off.
    if (c >= 0x10000) {
      wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      wide += static_cast<char16_t>(c);
    }
  }
  return wide;
}

std::string Padded(std::uint32_t value, int digits) {
  std::string text = std::to_string(value);
  // A longer number is kept whole: 12345 padded to 4 digits stays "12345".
  if (text.size() < static_cast<std::size_t>(digits)) {
    text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
  }
  return text;
}

std::string HklmPath(std::string_view key) {
  return "HKLM\\" + std::string(key);
}

std::string Count(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string ElapsedText(std::uint32_t milliseconds) {
  // Appended in place: GCC 12 warns (-Wrestrict) about a literal prefixed
  // to a temporary string.
  std::string text = "+";
  text += std::to_string(milliseconds / 1000);
  text += '.';
  // The padding keeps the fraction's place value: 5012 ms is 5 and 12, which must read "5.012" and
  // not "5.12".
  text += Padded(milliseconds % 1000, 3);
  return text;
}

}  // namespace report
