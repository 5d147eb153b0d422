// Facts about the system the program runs on: the local time, the
// computer's and the account's names, the process's id, session,
// executable's path and environment, the system's text for an error number,
// text converted between a code page (the system's ANSI code page) and
// UTF-16, and texts compared as the file system compares names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// RTL_OSVERSIONINFOW: the version Windows really is, whatever the
// program's manifest claims to support.
struct OsVersion {
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  std::u16string servicePack;  // szCSDVersion; empty for none
};

inline constexpr std::uint32_t kFormatMessageIgnoreInserts = 0x200;
inline constexpr std::uint32_t kFormatMessageFromSystem = 0x1000;
inline constexpr std::uint32_t kCpAcp = 0;
inline constexpr std::uint32_t kCpUtf8 = 65001;
inline constexpr std::uint32_t kMbErrInvalidChars = 0x8;
// CompareStringOrdinal's results.
inline constexpr int kCstrLessThan = 1;
inline constexpr int kCstrEqual = 2;
inline constexpr int kCstrGreaterThan = 3;

// Where the system fixes no length, an operation returns the whole text,
// however long; on failure the text is empty.
class SystemInfo {
 public:
  virtual ~SystemInfo() = default;

  // GetLocalTime.
  virtual LocalTime getLocalTime() = 0;
  // GetSystemTime: the same moment in UTC.
  virtual LocalTime getSystemTime() = 0;
  // RtlGetVersion (ntdll): the real version of Windows.
  virtual Error rtlGetVersion(OsVersion& version) = 0;
  // IsWow64Process of the current process: true when this 32-bit program
  // runs on 64-bit Windows, and so sees the 32-bit registry view.
  virtual Error isWow64Process(bool& wow64) = 0;
  // GetTokenInformation(TokenElevation) of the process's own token (opened
  // with OpenProcessToken for TOKEN_QUERY): whether it runs elevated.
  virtual Error getTokenElevation(bool& elevated) = 0;
  // GetTokenInformation(TokenUser) of the process's own token: the
  // account it runs as, its SID as ConvertSidToStringSidW writes it.
  virtual Error getTokenUser(std::u16string& sid) = 0;
  // GetCommandLineW: the command line the process was started with.
  virtual std::u16string getCommandLine() = 0;
  // GetComputerNameW: the computer's name.
  virtual Error getComputerName(std::u16string& name) = 0;
  // GetUserNameW: the name of the account the program runs as.
  virtual Error getUserName(std::u16string& name) = 0;
  // GetCurrentProcessId.
  virtual std::uint32_t getCurrentProcessId() = 0;
  // ProcessIdToSessionId: the Terminal Services session the process runs
  // in; session 0 is the services' own, which no one logs on to.
  virtual Error processIdToSessionId(std::uint32_t processId,
                                     std::uint32_t& sessionId) = 0;
  // GetModuleFileNameW of the executable: its full path; one past the
  // system's limit of 32,767 units fails with kErrorInsufficientBuffer.
  virtual Error getModuleFileName(std::u16string& path) = 0;
  // ExpandEnvironmentStringsW in the process's own environment: each
  // "%NAME%" of a variable that is set replaced by its value (names without
  // regard to case), everything else as written, "%NAME%" of one that is
  // not set included; the whole text, however long.
  virtual Error expandEnvironmentStrings(const std::u16string& source,
                                         std::u16string& expanded) = 0;
  // CompareStringOrdinal of the two texts (lengths given): kCstrLessThan,
  // kCstrEqual or kCstrGreaterThan, unit by unit; with ignoreCase, each
  // unit through the system's upper-case table, one unit for one, as the
  // file system compares names ("\u00DF" is not "SS"). 0 on failure.
  virtual int compareStringOrdinal(std::u16string_view string1,
                                   std::u16string_view string2,
                                   bool ignoreCase) = 0;
  // FormatMessageW with no source, the default language and no arguments,
  // into a buffer of its own: the system's text for the number, line end
  // included; kErrorMrMidNotFound when it has none.
  virtual Error formatMessage(std::uint32_t flags, std::uint32_t messageId,
                              std::u16string& text) = 0;
  // MultiByteToWideChar: text of the code page as UTF-16. With
  // kMbErrInvalidChars a byte sequence the code page does not define fails
  // (kErrorNoUnicodeTranslation); without it, it becomes a stand-in
  // character. Empty text is empty, with no call to the system.
  virtual Error multiByteToWideChar(std::uint32_t codePage, std::uint32_t flags,
                                    std::string_view text,
                                    std::u16string& wide) = 0;
  // WideCharToMultiByte with no flags: UTF-16 text in the code page, each
  // character it cannot hold as its default character ("?"). Empty text is
  // empty, with no call to the system.
  virtual Error wideCharToMultiByte(std::uint32_t codePage,
                                    std::u16string_view text,
                                    std::string& multiByte) = 0;
};

}  // namespace platform
