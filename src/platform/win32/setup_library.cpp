#include "platform/win32/win32_platform.h"

// Resolved through the library's import library, which names it by ordinal
// 101 only.
extern "C" __declspec(dllimport) int SetupEntry101();

namespace platform::win32 {

void Win32SetupLibrary::callEntry101() { SetupEntry101(); }

}  // namespace platform::win32
