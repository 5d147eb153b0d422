// The new-file and system-fact areas of the port on the real Windows API:
// each operation forwards to the function it is named after.
#pragma once

#include "platform/new_files.h"
#include "platform/system_info.h"

namespace platform::win32 {

class Win32NewFiles final : public NewFiles {
 public:
  // A result below size is the path's length without its terminator; a larger one is the capacity
  // needed, terminator included, with no path written; 0 is failure.
  std::uint32_t getTempPath(std::uint32_t size, char16_t* buffer) override;
  // On success the caller owns the handle put in file and must give it to closeHandle once.
  Error createFile(const char16_t* path, std::uint32_t desiredAccess,
                   std::uint32_t shareMode, std::uint32_t creationDisposition,
                   std::uint32_t flagsAndAttributes, FileHandle& file) override;
  Error writeFile(FileHandle file, const void* data, std::uint32_t size,
                  std::uint32_t& written) override;
  Error closeHandle(FileHandle file) override;
};

class Win32SystemInfo final : public SystemInfo {
 public:
  LocalTime getLocalTime() override;
  // On entry size is the capacity in UTF-16 units; on success it is the length without the
  // terminator.
  Error getComputerName(char16_t* buffer, std::uint32_t& size) override;
  // Unlike getComputerName, the size given back on success counts the terminator.
  Error getUserName(char16_t* buffer, std::uint32_t& size) override;
  std::uint32_t getCurrentProcessId() override;
  Error processIdToSessionId(std::uint32_t processId,
                             std::uint32_t& sessionId) override;
  Error getModuleFileName(char16_t* buffer, std::uint32_t size,
                          std::uint32_t& length) override;
  // There is no parameter for insert arguments, so a message text holding %1 needs the
  // ignore-inserts flag in flags.
  std::uint32_t formatMessage(std::uint32_t flags, std::uint32_t messageId,
                              char16_t* buffer, std::uint32_t size) override;
  // The result is terminated only when length takes in the source's terminator.
  std::uint32_t multiByteToWideChar(std::uint32_t codePage, const char* text,
                                    std::uint32_t length, char16_t* buffer,
                                    std::uint32_t size) override;
};

}  // namespace platform::win32
