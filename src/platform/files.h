// The file-system operations the program relies on: the Windows directory,
// a path's own attributes, find-file enumeration and deletion.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

// The two fields of WIN32_FIND_DATAA the program reads.
struct FindData {
  std::uint32_t fileAttributes = 0;
  char fileName[kMaxPath] = {};
};

class Files {
 public:
  virtual ~Files() = default;

  // GetWindowsDirectoryA: the length written, or the size needed when the
  // buffer is too small (then nothing is written).
  virtual std::uint32_t getWindowsDirectory(char* buffer,
                                            std::uint32_t size) = 0;
  // GetFileAttributesA: the attributes of the last part of the path itself;
  // a directory link reports its reparse-point bit and is not followed.
  virtual Error getFileAttributes(const char* path,
                                  std::uint32_t& attributes) = 0;
  // FindFirstFileA: on failure find is kInvalidFindHandle.
  virtual Error findFirstFile(const char* pattern, FindData& entry,
                              FindHandle& find) = 0;
  // FindNextFileA: kErrorNoMoreFiles once the enumeration is done.
  virtual Error findNextFile(FindHandle find, FindData& entry) = 0;
  virtual Error findClose(FindHandle find) = 0;
  virtual Error deleteFile(const char* path) = 0;
  virtual Error removeDirectory(const char* path) = 0;
};

}  // namespace platform
