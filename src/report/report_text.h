// Text for the report, which is UTF-8: wide and ANSI text converted to it,
// and a line made safe to write (no text can break it into two lines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system_info.h"

namespace report {

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(std::u16string_view text);
// UTF-8 to UTF-16; a byte that starts no valid sequence becomes U+FFFD.
std::u16string Utf16(std::string_view text);
// Text in the system's ANSI code page to UTF-8. When the system cannot
// convert it, ASCII stays and every other byte becomes '?'.
std::string AnsiToUtf8(platform::SystemInfo& system, std::string_view text);
// The text of one line: valid UTF-8 with no line break of any kind. Each
// control character is shown as its Unicode control picture (CR as U+240D,
// LF as U+240A, ...); bytes that are not UTF-8, and the Unicode line and
// paragraph separators, become U+FFFD.
std::string VisibleLine(std::string_view text);
// "HKLM\\<key>": a key below HKEY_LOCAL_MACHINE as an administrator
// writes it.
std::string HklmPath(std::string_view key);
// "1 file", "2 files".
std::string Count(std::size_t n, const char* one, const char* many);
// "+5.012": milliseconds as seconds, to the millisecond.
std::string ElapsedText(std::uint32_t milliseconds);
// A number with at least digits digits, zero-padded.
std::string Padded(std::uint32_t value, int digits);

}  // namespace report
