// The code pages of a fake machine: its ANSI code page is Windows-1252, as
// on a Western machine, where every byte stands for a character; UTF-8 is
// the one code page in which a byte sequence can be undefined.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fake {

// Windows-1252 to UTF-16.
std::u16string fromWindows1252(std::string_view text);
// UTF-16 to Windows-1252, '?' for what it cannot hold.
std::string toWindows1252(std::u16string_view text);
// UTF-16 to Windows-1252 as the system's own conversions make it (the
// registry's ANSI functions, for one): a Latin letter with a diacritic that
// 1252 lacks becomes its base letter, as the best-fit table has it ("Ā"
// becomes "A", "ł" becomes "l"); anything else it cannot hold becomes '?'
// (all of Cyrillic, for one).
std::string toWindows1252BestFit(std::u16string_view text);
// UTF-8 to UTF-16: nothing for malformed UTF-8 when strict, else U+FFFD in
// place of each malformed sequence.
std::optional<std::u16string> fromUtf8(std::string_view text, bool strict);

}  // namespace fake
