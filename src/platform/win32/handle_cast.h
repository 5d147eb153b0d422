// Conversions between the port's handle values and Windows handle types.
#pragma once

#include <windows.h>

#include "platform/types.h"

namespace platform::win32 {

template <typename Native, typename Tag>
Native ToNative(Handle<Tag> handle) {
  return reinterpret_cast<Native>(handle.value);  // NOLINT
}

template <typename Tag, typename Native>
Handle<Tag> FromNative(Native native) {
  return Handle<Tag>{reinterpret_cast<std::uintptr_t>(native)};  // NOLINT
}

inline Error LastErrorUnless(BOOL succeeded) {
  return succeeded ? kErrorSuccess : GetLastError();
}

}  // namespace platform::win32
