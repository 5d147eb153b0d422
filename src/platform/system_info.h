// Facts about the system the program runs on, for a report of its run: the
// local time, the computer's and the account's names, the process's id,
// session and executable's path, the system's text for an error number,
// and text in the ANSI code page made wide.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

// SYSTEMTIME.
struct LocalTime {
  std::uint16_t year = 0;
  std::uint16_t month = 0;
  std::uint16_t dayOfWeek = 0;
  std::uint16_t day = 0;
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t milliseconds = 0;
};

inline constexpr std::uint32_t kFormatMessageIgnoreInserts = 0x200;
inline constexpr std::uint32_t kFormatMessageFromSystem = 0x1000;
inline constexpr std::uint32_t kCpAcp = 0;

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // GetLocalTime.
  virtual LocalTime getLocalTime() = 0;
  // GetComputerNameW: size is the buffer's size in characters; on success
  // it becomes the name's length, on kErrorBufferOverflow the size needed.
  virtual Error getComputerName(char16_t* buffer, std::uint32_t& size) = 0;
  // GetUserNameW: size is the buffer's size in characters; on success it
  // becomes the name's length with its terminator, on
  // kErrorInsufficientBuffer the size needed.
  virtual Error getUserName(char16_t* buffer, std::uint32_t& size) = 0;
  // GetCurrentProcessId.
  virtual std::uint32_t getCurrentProcessId() = 0;
  // ProcessIdToSessionId: the Terminal Services session the process runs
  // in; session 0 is the services' own, which no one logs on to.
  virtual Error processIdToSessionId(std::uint32_t processId,
                                     std::uint32_t& sessionId) = 0;
  // GetModuleFileNameW of the executable: length is the number of
  // characters written; when the path does not fit it is truncated and the
  // error is kErrorInsufficientBuffer.
  virtual Error getModuleFileName(char16_t* buffer, std::uint32_t size,
                                  std::uint32_t& length) = 0;
  // FormatMessageW with no source, the default language and no arguments:
  // the characters written, terminator excluded; 0 when the system has no
  // text for the number or it does not fit.
  virtual std::uint32_t formatMessage(std::uint32_t flags,
                                      std::uint32_t messageId, char16_t* buffer,
                                      std::uint32_t size) = 0;
  // MultiByteToWideChar with no flags: the characters written; with size 0,
  // the characters needed; 0 on failure.
  virtual std::uint32_t multiByteToWideChar(std::uint32_t codePage,
                                            const char* text,
                                            std::uint32_t length,
                                            char16_t* buffer,
                                            std::uint32_t size) = 0;
};

}  // namespace platform
