// The file-system operations the program relies on: the Windows directory,
// full paths, a path's own attributes, find-file enumeration and deletion.
// Paths and names are UTF-16 (the wide-character functions), so every
// stored name and the long-path form ("\\?\") work.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

// The two fields of WIN32_FIND_DATAW the program reads.
struct FindData {
  std::uint32_t fileAttributes = 0;
  std::u16string fileName;
};

class Files {
 public:
  virtual ~Files() = default;

  // GetWindowsDirectoryW: the length written, or the size needed when the
  // buffer is too small (then nothing is written); both in UTF-16 units.
  virtual std::uint32_t getWindowsDirectory(char16_t* buffer,
                                            std::uint32_t size) = 0;
  // GetFullPathNameW: the path as the system resolves it ("." and ".."
  // resolved, a relative path against the current directory).
  virtual Error getFullPathName(const std::u16string& path,
                                std::u16string& fullPath) = 0;
  // GetFileAttributesW: the attributes of the last part of the path itself;
  // a directory link reports its reparse-point bit and is not followed.
  virtual Error getFileAttributes(const std::u16string& path,
                                  std::uint32_t& attributes) = 0;
  // FindFirstFileW: on failure find is kInvalidFindHandle.
  virtual Error findFirstFile(const std::u16string& pattern, FindData& entry,
                              FindHandle& find) = 0;
  // FindNextFileW: kErrorNoMoreFiles once the enumeration is done.
  virtual Error findNextFile(FindHandle find, FindData& entry) = 0;
  virtual Error findClose(FindHandle find) = 0;
  // DeleteFileW and RemoveDirectoryW.
  virtual Error deleteFile(const std::u16string& path) = 0;
  virtual Error removeDirectory(const std::u16string& path) = 0;
};

}  // namespace platform
