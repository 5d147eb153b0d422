/*
 * Opens, reads, enumerates and deletes registry keys and values through the Windows API. The
 * registry functions return their error code directly, so it is cast to Error and the thread's
 * last error plays no part. Sizes pass through local DWORD variables, because DWORD and
 * std::uint32_t are distinct types whose pointers do not convert, and are copied back after the
 * call. A key from regOpenKeyEx serves the other operations until regCloseKey.
 */
#include <windows.h>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

Error Win32Registry::regOpenKeyEx(KeyHandle root, const char* subKey,
                                  std::uint32_t access, KeyHandle& key) {
  HKEY native = nullptr;
  const LONG error =
      RegOpenKeyExA(ToNative<HKEY>(root), subKey, 0, access, &native);
  // The handle is taken over on success alone, so after a failure key is null and there is nothing
  // to close.
  key = FromNative<KeyTag>(error == ERROR_SUCCESS ? native : nullptr);
  return static_cast<Error>(error);
}

Error Win32Registry::regQueryValueEx(KeyHandle key, const char* valueName,
                                     std::uint32_t* type, std::uint8_t* data,
                                     std::uint32_t* size) {
  DWORD nativeType = 0;
  // The caller's capacity goes in and the value's size comes out. A null size is passed on as
  // null, which the function accepts only when data is null too.
  DWORD nativeSize = size != nullptr ? *size : 0;
  const LONG error =
      RegQueryValueExA(ToNative<HKEY>(key), valueName, nullptr, &nativeType,
                       data, size != nullptr ? &nativeSize : nullptr);
  if (type != nullptr) {
    *type = nativeType;
  }
  // Copied back on failure as well: with ERROR_MORE_DATA this is the size needed, which the caller
  // uses to grow its buffer and ask again.
  if (size != nullptr) {
    *size = nativeSize;
  }
  return static_cast<Error>(error);
}

Error Win32Registry::regQueryValueExW(KeyHandle key, const char16_t* valueName,
                                      std::uint32_t* type, std::uint8_t* data,
                                      std::uint32_t* size) {
  DWORD nativeType = 0;
  // Still a count of bytes, although the text is wide: a buffer of 100 UTF-16 units is passed as
  // 200.
  DWORD nativeSize = size != nullptr ? *size : 0;
  const LONG error = RegQueryValueExW(ToNative<HKEY>(key), Wide(valueName),
                                      nullptr, &nativeType, data,
                                      size != nullptr ? &nativeSize : nullptr);
  if (type != nullptr) {
    *type = nativeType;
  }
  if (size != nullptr) {
    *size = nativeSize;
  }
  return static_cast<Error>(error);
}

// The key itself can go only when it has no subkeys, so a tree is deleted from its leaves upwards.
Error Win32Registry::regDeleteKey(KeyHandle key, const char* subKey) {
  return static_cast<Error>(RegDeleteKeyA(ToNative<HKEY>(key), subKey));
}

// Looked up in advapi32, which the program imports anyway: a 32-bit
// Windows XP has no RegDeleteKeyExA, and an import of it would keep the
// program from starting there.
Error Win32Registry::regDeleteKeyEx(KeyHandle key, const char* subKey,
                                    std::uint32_t view) {
  using RegDeleteKeyExFunction = LONG(WINAPI*)(HKEY, LPCSTR, REGSAM, DWORD);
  // GetModuleHandleW takes no reference on the module, so there is nothing to free afterwards.
  const HMODULE advapi32 = GetModuleHandleW(L"advapi32.dll");
  const auto RegDeleteKeyExA =
      reinterpret_cast<RegDeleteKeyExFunction>(  // NOLINT
          reinterpret_cast<void*>(GetProcAddress(advapi32, "RegDeleteKeyExA")));
  // This code tells the caller that the function does not exist on this system, as distinct from a
  // deletion that was tried and failed.
  if (RegDeleteKeyExA == nullptr) {
    return ERROR_CALL_NOT_IMPLEMENTED;
  }
  return static_cast<Error>(
      RegDeleteKeyExA(ToNative<HKEY>(key), subKey, view, 0));
}

Error Win32Registry::regDeleteValue(KeyHandle key, const char* valueName) {
  return static_cast<Error>(RegDeleteValueA(ToNative<HKEY>(key), valueName));
}

Error Win32Registry::regEnumValue(KeyHandle key, std::uint32_t index,
                                  char* name, std::uint32_t* nameSize) {
  // Goes in as the buffer's capacity in characters, terminator included, and comes out as the
  // name's length without it: with room for 256, a value named Path turns 256 into 4. nameSize
  // must not be null.
  DWORD nativeSize = *nameSize;
  const LONG error =
      RegEnumValueA(ToNative<HKEY>(key), index, name, &nativeSize, nullptr,
                    nullptr, nullptr, nullptr);
  *nameSize = nativeSize;
  return static_cast<Error>(error);
}

Error Win32Registry::regEnumKeyEx(KeyHandle key, std::uint32_t index,
                                  char* name, std::uint32_t* nameSize) {
  // Same convention as in regEnumValue. The null arguments leave out the key's class and last
  // write time, so the name alone is returned.
  DWORD nativeSize = *nameSize;
  const LONG error =
      RegEnumKeyExA(ToNative<HKEY>(key), index, name, &nativeSize, nullptr,
                    nullptr, nullptr, nullptr);
  *nameSize = nativeSize;
  return static_cast<Error>(error);
}

Error Win32Registry::regCloseKey(KeyHandle key) {
  return static_cast<Error>(RegCloseKey(ToNative<HKEY>(key)));
}

}  // namespace platform::win32
