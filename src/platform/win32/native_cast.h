// Conversions between the port's values and the Windows API's: handles,
// wide text (the port's char16_t is WCHAR under another type) and a BOOL
// result's error.
#pragma once

#include <windows.h>

#include "platform/types.h"

namespace platform::win32 {

static_assert(sizeof(WCHAR) == sizeof(char16_t));

template <typename Native, typename Tag>
Native ToNative(Handle<Tag> handle) {
  return reinterpret_cast<Native>(handle.value);  // NOLINT
}

template <typename Tag, typename Native>
Handle<Tag> FromNative(Native native) {
  return Handle<Tag>{reinterpret_cast<std::uintptr_t>(native)};  // NOLINT
}

inline WCHAR* Wide(char16_t* text) {
  return reinterpret_cast<WCHAR*>(text);  // NOLINT
}
inline const WCHAR* Wide(const char16_t* text) {
  return reinterpret_cast<const WCHAR*>(text);  // NOLINT
}
inline const char16_t* FromWide(const WCHAR* text) {
  return reinterpret_cast<const char16_t*>(text);  // NOLINT
}

inline Error LastErrorUnless(BOOL succeeded) {
  return succeeded ? kErrorSuccess : GetLastError();
}

}  // namespace platform::win32
