// How an NT registry keeps a value's data, and what its ANSI functions make
// of it: string values (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) are kept as
// UTF-16, converted from the ANSI code page when set through the ANSI
// function and back to it, best fit, when read through it; every other type
// is kept and read as the bytes given. The wide functions take and give the
// data as kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fake {

bool isStringType(std::uint32_t type);
// Text as UTF-16 little-endian bytes, the form NT keeps it in.
std::vector<std::uint8_t> utf16Bytes(std::u16string_view text);
// The UTF-16 units of data; a trailing odd byte is no unit and is dropped.
std::u16string utf16Units(const std::vector<std::uint8_t>& data);
// What RegSetValueExA keeps of the data given (in Windows-1252).
std::vector<std::uint8_t> keptFromAnsi(std::uint32_t type,
                                       std::vector<std::uint8_t> data);
// What RegQueryValueExA gives of the data kept: a character 1252 lacks
// becomes its best-fit stand-in or '?'.
std::vector<std::uint8_t> ansiFromKept(std::uint32_t type,
                                       const std::vector<std::uint8_t>& data);

}  // namespace fake
