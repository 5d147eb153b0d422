// The owners of the Windows handles the stand-ins use: the program's own
// owner template, with traits that close through the Windows API directly.
#pragma once

#include <windows.h>

#include "platform/unique_handle.h"

namespace standins {

struct KernelTraits {
  using Type = HANDLE;
  static Type invalid() { return nullptr; }
  static bool valid(Type h) {
    return h != nullptr && h != INVALID_HANDLE_VALUE;
  }
  static void close(Type h) { CloseHandle(h); }
};

struct RegKeyTraits {
  using Type = HKEY;
  static Type invalid() { return nullptr; }
  static bool valid(Type h) { return h != nullptr; }
  static void close(Type h) { RegCloseKey(h); }
};

struct ScTraits {
  using Type = SC_HANDLE;
  static Type invalid() { return nullptr; }
  static bool valid(Type h) { return h != nullptr; }
  static void close(Type h) { CloseServiceHandle(h); }
};

using KernelHandle = platform::UniqueHandle<KernelTraits>;
using RegKey = platform::UniqueHandle<RegKeyTraits>;
using ScHandle = platform::UniqueHandle<ScTraits>;

}  // namespace standins
