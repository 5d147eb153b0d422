#include <windows.h>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

std::uint32_t Win32NewFiles::getTempPath(std::uint32_t size, char16_t* buffer) {
  return GetTempPathW(size, Wide(buffer));
}

Error Win32NewFiles::createFile(const char16_t* path,
                                std::uint32_t desiredAccess,
                                std::uint32_t shareMode,
                                std::uint32_t creationDisposition,
                                std::uint32_t flagsAndAttributes,
                                FileHandle& file) {
  HANDLE handle = CreateFileW(Wide(path), desiredAccess, shareMode, nullptr,
                              creationDisposition, flagsAndAttributes, nullptr);
  file = FromNative<NewFileTag>(handle);
  return handle == INVALID_HANDLE_VALUE ? GetLastError() : kErrorSuccess;
}

Error Win32NewFiles::writeFile(FileHandle file, const void* data,
                               std::uint32_t size, std::uint32_t& written) {
  DWORD count = 0;
  const Error error = LastErrorUnless(
      WriteFile(ToNative<HANDLE>(file), data, size, &count, nullptr));
  written = count;
  return error;
}

Error Win32NewFiles::closeHandle(FileHandle file) {
  return LastErrorUnless(CloseHandle(ToNative<HANDLE>(file)));
}

}  // namespace platform::win32
