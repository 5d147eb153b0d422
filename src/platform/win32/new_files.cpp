#include <windows.h>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

// Asked first with no room: a path that does not fit gives the size needed,
// terminator included; one that fits, its length.
Error Win32NewFiles::getTempPath(std::u16string& path) {
  path.clear();
  DWORD size = GetTempPathW(0, nullptr);
  // A path of 5 units asks for 6, then returns 5 and is cut to that. The loop goes round again
  // only if the size needed has grown past the buffer, so it cannot repeat at the same size.
  while (size > path.size()) {
    path.assign(size, u'\0');
    const DWORD length = GetTempPathW(size, Wide(path.data()));
    if (length != 0 && length < size) {
      path.resize(length);
      return kErrorSuccess;
    }
    size = length;
  }
  path.clear();
  return size == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
}

Error Win32NewFiles::createFile(const char16_t* path,
                                std::uint32_t desiredAccess,
                                std::uint32_t shareMode,
                                std::uint32_t creationDisposition,
                                std::uint32_t flagsAndAttributes,
                                FileHandle& file) {
  HANDLE handle = CreateFileW(Wide(path), desiredAccess, shareMode, nullptr,
                              creationDisposition, flagsAndAttributes, nullptr);
  // On failure this stores the value of INVALID_HANDLE_VALUE, not zero.
  file = FromNative<NewFileTag>(handle);
  return handle == INVALID_HANDLE_VALUE ? GetLastError() : kErrorSuccess;
}

Error Win32NewFiles::writeFile(FileHandle file, const void* data,
                               std::uint32_t size, std::uint32_t& written) {
  DWORD count = 0;
  const Error error = LastErrorUnless(
      WriteFile(ToNative<HANDLE>(file), data, size, &count, nullptr));
  // Set on failure too, so the caller sees how many bytes were reported written.
  written = count;
  return error;
}

Error Win32NewFiles::getFileType(FileHandle file, std::uint32_t& type) {
  type = GetFileType(ToNative<HANDLE>(file));
  return type == FILE_TYPE_UNKNOWN ? GetLastError() : kErrorSuccess;
}

Error Win32NewFiles::closeHandle(FileHandle file) {
  return LastErrorUnless(CloseHandle(ToNative<HANDLE>(file)));
}

}  // namespace platform::win32
