#include <windows.h>

#include <cwchar>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

namespace {

const WCHAR* Native(const std::u16string& text) { return Wide(text.c_str()); }

void Copy(const WIN32_FIND_DATAW& from, FindData& to) {
  to.fileAttributes = from.dwFileAttributes;
  to.fileName.assign(FromWide(from.cFileName),
                     wcsnlen(from.cFileName, MAX_PATH));
}

}  // namespace

std::uint32_t Win32Files::getWindowsDirectory(char16_t* buffer,
                                              std::uint32_t size) {
  return GetWindowsDirectoryW(Wide(buffer), size);
}

Error Win32Files::getFullPathName(const std::u16string& path,
                                  std::u16string& fullPath) {
  // The first call tells the size needed, terminator included; the path
  // could change size between calls only through another thread's change of
  // the current directory, so a second shortfall is asked again.
  DWORD size = GetFullPathNameW(Native(path), 0, nullptr, nullptr);
  while (size != 0) {
    fullPath.assign(size, u'\0');
    const DWORD length =
        GetFullPathNameW(Native(path), size, Wide(fullPath.data()), nullptr);
    if (length != 0 && length < size) {
      fullPath.resize(length);
      return kErrorSuccess;
    }
    size = length;
  }
  fullPath.clear();
  return GetLastError();
}

Error Win32Files::getFileAttributes(const std::u16string& path,
                                    std::uint32_t& attributes) {
  attributes = GetFileAttributesW(Native(path));
  return attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : kErrorSuccess;
}

Error Win32Files::findFirstFile(const std::u16string& pattern, FindData& entry,
                                FindHandle& find) {
  WIN32_FIND_DATAW native{};
  HANDLE handle = FindFirstFileW(Native(pattern), &native);
  find = FromNative<FindTag>(handle);
  if (handle == INVALID_HANDLE_VALUE) {
    return GetLastError();
  }
  Copy(native, entry);
  return kErrorSuccess;
}

Error Win32Files::findNextFile(FindHandle find, FindData& entry) {
  WIN32_FIND_DATAW native{};
  if (FindNextFileW(ToNative<HANDLE>(find), &native) == 0) {
    return GetLastError();
  }
  Copy(native, entry);
  return kErrorSuccess;
}

Error Win32Files::findClose(FindHandle find) {
  return LastErrorUnless(FindClose(ToNative<HANDLE>(find)));
}

Error Win32Files::deleteFile(const std::u16string& path) {
  return LastErrorUnless(DeleteFileW(Native(path)));
}

Error Win32Files::removeDirectory(const std::u16string& path) {
  return LastErrorUnless(RemoveDirectoryW(Native(path)));
}

}  // namespace platform::win32
