/*
 * Converts between UTF-8 and UTF-16 by way of single code points, and upper-cases UTF-16 unit by
 * unit. widen calls decode in a loop, which moves the index past what it consumed, then splits
 * values above 0xFFFF into surrogate pairs; narrow joins such pairs and passes each code point to
 * appendUtf8. Malformed input stops neither direction: U+FFFD takes its place and the loop goes
 * on.
 */
#include "fake/wide_text.h"

namespace fake {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The length of a UTF-8 sequence from its lead byte, 0 when not a lead.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) {
    return 1;
  }
  // 0xC0 and 0xC1 could only start overlong forms of ASCII, so they count as no lead, like the
  // continuation bytes below them.
  if (lead >= 0xC2 && lead < 0xE0) {
    return 2;
  }
  if (lead >= 0xE0 && lead < 0xF0) {
    return 3;
  }
  return lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
}

// The code point starting at utf8[at]; at moves past it.
char32_t decode(std::string_view utf8, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(utf8[at]);
  const std::size_t length = sequenceLength(lead);
  // The size check keeps the loop below inside the text. A sequence cut off by the end gives up
  // only its lead byte here, so its remaining bytes are each replaced in turn.
  if (length == 0 || at + length > utf8.size()) {
    ++at;
    return kReplacement;
  }
  if (length == 1) {
    ++at;
    return lead;
  }
  // The mask keeps the lead's payload bits: for E2 82 AC the length is 3, the mask 0x0F and the
  // start value 2, and the loop then makes 0x82 and 0x20AC.
  char32_t value = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[at + i]);
    if ((next & 0xC0) != 0x80) {
      // Stops on the offending byte instead of skipping it, since it may start a character: E2 41
      // gives U+FFFD, then "A".
      at += i;
      return kReplacement;
    }
    value = (value << 6) | (next & 0x3F);
  }
  at += length;
  return value;
}

void appendUtf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out += static_cast<char>(value);
  } else if (value < 0x800) {
    out += static_cast<char>(0xC0 | (value >> 6));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else if (value < 0x10000) {
    out += static_cast<char>(0xE0 | (value >> 12));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (value >> 18));
    out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (value & 0x3F));
  }
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit < 0xDC00; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit < 0xE000; }

// Lower case at odd code points, upper case at the even one before.
bool oddIsLower(char16_t unit) {
  return (unit >= 0x100 && unit < 0x138) || (unit >= 0x14A && unit < 0x178) ||
         (unit >= 0x460 && unit < 0x482) || (unit >= 0x48A && unit < 0x4C0);
}

// Lower case at even code points, upper case at the odd one before.
bool evenIsLower(char16_t unit) {
  return (unit >= 0x139 && unit < 0x149) || (unit >= 0x179 && unit < 0x17F);
}

}  // namespace

std::u16string widen(std::string_view utf8) {
  std::u16string result;
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t value = decode(utf8, at);
    // decode lets through encoded surrogates and values past the last code point (F4 90 80 80 is
    // 0x110000); neither can be written as valid UTF-16.
    if (value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) {
      value = kReplacement;
    }
    if (value < 0x10000) {
      result += static_cast<char16_t>(value);
    } else {
      // U+1F600 leaves 0xF600 here, whose upper ten bits give 0xD83D and lower ten 0xDE00.
      value -= 0x10000;
      result += static_cast<char16_t>(0xD800 + (value >> 10));
      result += static_cast<char16_t>(0xDC00 + (value & 0x3FF));
    }
  }
  return result;
}

std::string narrow(std::u16string_view utf16) {
  std::string result;
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    if (isHighSurrogate(unit) && i + 1 < utf16.size() &&
        isLowSurrogate(utf16[i + 1])) {
      appendUtf8(result, 0x10000 + ((char32_t{unit} - 0xD800) << 10) +
                             (char32_t{utf16[i + 1]} - 0xDC00));
      // The low half is already used; without this step it would be met again as unpaired.
      ++i;
    } else if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
      appendUtf8(result, kReplacement);
    } else {
      appendUtf8(result, unit);
    }
  }
  return result;
}

char16_t upperUnit(char16_t unit) {
  if ((unit >= u'a' && unit <= u'z') ||
      (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) ||
      (unit >= 0x3B1 && unit <= 0x3CB && unit != 0x3C2) ||
      (unit >= 0x430 && unit <= 0x44F) || (unit >= 0xFF41 && unit <= 0xFF5A)) {
    return static_cast<char16_t>(unit - 0x20);
  }
  if (unit >= 0x450 && unit <= 0x45F) {
    return static_cast<char16_t>(unit - 0x50);
  }
  // The parity test leaves capitals in these ranges alone: 0x101 becomes 0x100, while 0x100 stays.
  if ((oddIsLower(unit) && unit % 2 == 1) ||
      (evenIsLower(unit) && unit % 2 == 0)) {
    return static_cast<char16_t>(unit - 1);
  }
  // Capitals that no fixed offset above reaches: final sigma 0x3C2 less 0x20 would be 0x3A2, not
  // 0x3A3.
  switch (unit) {
    case 0xB5:
      return 0x39C;
    case 0xFF:
      return 0x178;
    case 0x3C2:
      return 0x3A3;
    default:
      return unit;
  }
}

std::u16string upper(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& unit : result) {
    unit = upperUnit(unit);
  }
  return result;
}

}  // namespace fake
