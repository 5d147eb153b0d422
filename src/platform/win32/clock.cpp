/*
 * Sleeps the calling thread and reads the 32-bit millisecond count since system start, which wraps
 * to zero after about 49.7 days.
 */
#include <windows.h>

#include "platform/win32/win32_platform.h"

namespace platform::win32 {

void Win32Clock::sleep(std::uint32_t milliseconds) { Sleep(milliseconds); }

std::uint32_t Win32Clock::tickCount() { return GetTickCount(); }

}  // namespace platform::win32
