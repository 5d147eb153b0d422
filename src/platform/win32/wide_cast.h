// The port's wide text is char16_t; the Windows API's is WCHAR, the same
// 16-bit units under another type.
#pragma once

#include <windows.h>

namespace platform::win32 {

static_assert(sizeof(WCHAR) == sizeof(char16_t));

inline WCHAR* Wide(char16_t* text) {
  return reinterpret_cast<WCHAR*>(text);  // NOLINT
}
inline const WCHAR* Wide(const char16_t* text) {
  return reinterpret_cast<const WCHAR*>(text);  // NOLINT
}

}  // namespace platform::win32
