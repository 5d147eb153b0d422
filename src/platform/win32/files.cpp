#include <windows.h>

#include <cstring>

#include "platform/win32/handle_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

namespace {

void Copy(const WIN32_FIND_DATAA& from, FindData& to) {
  to.fileAttributes = from.dwFileAttributes;
  static_assert(sizeof to.fileName == sizeof from.cFileName);
  std::memcpy(to.fileName, from.cFileName, sizeof to.fileName);
  to.fileName[sizeof to.fileName - 1] = '\0';
}

}  // namespace

std::uint32_t Win32Files::getWindowsDirectory(char* buffer,
                                              std::uint32_t size) {
  return GetWindowsDirectoryA(buffer, size);
}

Error Win32Files::getFileAttributes(const char* path,
                                    std::uint32_t& attributes) {
  attributes = GetFileAttributesA(path);
  return attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : kErrorSuccess;
}

Error Win32Files::findFirstFile(const char* pattern, FindData& entry,
                                FindHandle& find) {
  WIN32_FIND_DATAA native{};
  HANDLE handle = FindFirstFileA(pattern, &native);
  find = FromNative<FindTag>(handle);
  if (handle == INVALID_HANDLE_VALUE) {
    return GetLastError();
  }
  Copy(native, entry);
  return kErrorSuccess;
}

Error Win32Files::findNextFile(FindHandle find, FindData& entry) {
  WIN32_FIND_DATAA native{};
  if (FindNextFileA(ToNative<HANDLE>(find), &native) == 0) {
    return GetLastError();
  }
  Copy(native, entry);
  return kErrorSuccess;
}

Error Win32Files::findClose(FindHandle find) {
  return LastErrorUnless(FindClose(ToNative<HANDLE>(find)));
}

Error Win32Files::deleteFile(const char* path) {
  return LastErrorUnless(DeleteFileA(path));
}

Error Win32Files::removeDirectory(const char* path) {
  return LastErrorUnless(RemoveDirectoryA(path));
}

}  // namespace platform::win32
