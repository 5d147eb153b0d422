#include <windows.h>

#include "platform/win32/handle_cast.h"
#include "platform/win32/wide_cast.h"
#include "platform/win32/win32_report_areas.h"

namespace platform::win32 {

LocalTime Win32SystemInfo::getLocalTime() {
  SYSTEMTIME native{};
  GetLocalTime(&native);
  return {native.wYear,   native.wMonth,       native.wDayOfWeek,
          native.wDay,    native.wHour,        native.wMinute,
          native.wSecond, native.wMilliseconds};
}

Error Win32SystemInfo::getComputerName(char16_t* buffer, std::uint32_t& size) {
  DWORD count = size;
  const Error error = LastErrorUnless(GetComputerNameW(Wide(buffer), &count));
  size = count;
  return error;
}

Error Win32SystemInfo::getUserName(char16_t* buffer, std::uint32_t& size) {
  DWORD count = size;
  const Error error = LastErrorUnless(GetUserNameW(Wide(buffer), &count));
  size = count;
  return error;
}

std::uint32_t Win32SystemInfo::getCurrentProcessId() {
  return GetCurrentProcessId();
}

Error Win32SystemInfo::processIdToSessionId(std::uint32_t processId,
                                            std::uint32_t& sessionId) {
  DWORD session = 0;
  const Error error =
      LastErrorUnless(ProcessIdToSessionId(processId, &session));
  sessionId = session;
  return error;
}

Error Win32SystemInfo::getModuleFileName(char16_t* buffer, std::uint32_t size,
                                         std::uint32_t& length) {
  SetLastError(ERROR_SUCCESS);  // a path that fits leaves the error alone
  length = GetModuleFileNameW(nullptr, Wide(buffer), size);
  return length == 0 || length >= size ? GetLastError() : kErrorSuccess;
}

std::uint32_t Win32SystemInfo::formatMessage(std::uint32_t flags,
                                             std::uint32_t messageId,
                                             char16_t* buffer,
                                             std::uint32_t size) {
  return FormatMessageW(flags, nullptr, messageId, 0, Wide(buffer), size,
                        nullptr);
}

std::uint32_t Win32SystemInfo::multiByteToWideChar(std::uint32_t codePage,
                                                   const char* text,
                                                   std::uint32_t length,
                                                   char16_t* buffer,
                                                   std::uint32_t size) {
  const int written =
      MultiByteToWideChar(codePage, 0, text, static_cast<int>(length),
                          Wide(buffer), static_cast<int>(size));
  return written > 0 ? static_cast<std::uint32_t>(written) : 0;
}

}  // namespace platform::win32
