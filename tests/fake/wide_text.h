// Wide text for the fake file system: UTF-8 to UTF-16 and back (set-up
// paths and the call log are UTF-8), and the upper-case mapping Windows
// uses to compare file names without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace fake {

// UTF-8 to UTF-16; a malformed byte becomes U+FFFD.
std::u16string widen(std::string_view utf8);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string narrow(std::u16string_view utf16);
// Simple one-to-one upper-case mapping of UTF-16 code units, as the file
// system's case table does: ASCII, Latin-1 and Latin Extended-A, Greek,
// Cyrillic and the full-width Latin letters. Characters outside the Basic
// Multilingual Plane (surrogate pairs) have no case.
char16_t upperUnit(char16_t unit);
std::u16string upper(std::u16string_view text);

}  // namespace fake
