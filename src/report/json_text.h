// Text as a JSON string, in ASCII alone: whatever reads the file, in any
// code page, reads the same characters.
#pragma once

#include <string>
#include <string_view>

namespace report {

// The text in double quotes: '"' and '\' escaped with a backslash, every
// other character below U+0020 or above U+007E as \uXXXX of its UTF-16
// code unit (a character beyond U+FFFF as its two surrogates).
[[nodiscard]] std::string JsonString(std::u16string_view text);

}  // namespace report
