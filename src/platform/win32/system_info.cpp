#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

namespace {

// Frees what FormatMessageW allocated.
struct LocalText {
  // Null until the system fills it in, so after a failed call the destructor frees null, which
  // LocalFree accepts.
  WCHAR* text = nullptr;
  LocalText() = default;
  // A copy would free the same block a second time.
  LocalText(const LocalText&) = delete;
  LocalText& operator=(const LocalText&) = delete;
  ~LocalText() { LocalFree(text); }
};

// The values are matched by position, so this order must follow the members of LocalTime; the day
// of the week stands between the month and the day.
LocalTime FromSystemTime(const SYSTEMTIME& native) {
  return {native.wYear,   native.wMonth,       native.wDayOfWeek,
          native.wDay,    native.wHour,        native.wMinute,
          native.wSecond, native.wMilliseconds};
}

}  // namespace

LocalTime Win32SystemInfo::getLocalTime() {
  SYSTEMTIME native{};
  GetLocalTime(&native);
  return FromSystemTime(native);
}

// The result is in UTC, although its type is called LocalTime.
LocalTime Win32SystemInfo::getSystemTime() {
  SYSTEMTIME native{};
  GetSystemTime(&native);
  return FromSystemTime(native);
}

// RtlGetVersion is looked up in ntdll, which every process has loaded, so
// the program imports nothing more than it did.
Error Win32SystemInfo::rtlGetVersion(OsVersion& version) {
  using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOW*);
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto RtlGetVersion = reinterpret_cast<RtlGetVersionFunction>(  // NOLINT
      reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  if (RtlGetVersion == nullptr) {
    return GetLastError();
  }
  OSVERSIONINFOW info{};
  // The function uses this size to recognise the structure, so it is set before the call.
  info.dwOSVersionInfoSize = sizeof info;
  // The result is an NTSTATUS, where 0 is success. It is not a Win32 code and does not set the
  // last error, so a fixed error is returned.
  if (RtlGetVersion(&info) != 0) {
    return ERROR_NOT_SUPPORTED;
  }
  // The text is the service pack's name, empty where none is installed.
  version = {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber,
             FromWide(info.szCSDVersion)};
  return kErrorSuccess;
}

Error Win32SystemInfo::isWow64Process(bool& wow64) {
  BOOL native = FALSE;
  const Error error =
      LastErrorUnless(IsWow64Process(GetCurrentProcess(), &native));
  // True for a 32-bit process on 64-bit Windows; false also after a failure, so check the error.
  wow64 = native != FALSE;
  return error;
}

Error Win32SystemInfo::getTokenElevation(bool& elevated) {
  elevated = false;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return GetLastError();
  }
  TOKEN_ELEVATION elevation{};
  DWORD size = 0;
  // The outcome is taken before CloseHandle, which could otherwise replace the last error.
  const Error error = LastErrorUnless(GetTokenInformation(
      token, TokenElevation, &elevation, sizeof elevation, &size));
  CloseHandle(token);
  // A failed query therefore reads as not elevated, whatever the structure holds.
  elevated = error == kErrorSuccess && elevation.TokenIsElevated != 0;
  return error;
}

Error Win32SystemInfo::getTokenUser(std::u16string& sid) {
  sid.clear();
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return GetLastError();
  }
  // TOKEN_USER and the SID it points to; a SID is at most 68 bytes.
  union {
    TOKEN_USER user;
    BYTE bytes[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  } buffer{};
  DWORD size = 0;
  Error error = LastErrorUnless(
      GetTokenInformation(token, TokenUser, &buffer, sizeof buffer, &size));
  CloseHandle(token);
  LPWSTR text = nullptr;
  if (error == kErrorSuccess) {
    error =
        LastErrorUnless(ConvertSidToStringSidW(buffer.user.User.Sid, &text));
  }
  if (text != nullptr) {
    sid = FromWide(text);
    LocalFree(text);
  }
  return error;
}

// The whole line as the process received it, program name included and not split into arguments.
std::u16string Win32SystemInfo::getCommandLine() {
  return FromWide(GetCommandLineW());
}

// Asked first with no room: the size needed comes back, terminator
// included; on success the size is the name's length.
Error Win32SystemInfo::getComputerName(std::u16string& name) {
  DWORD size = 0;
  name.clear();
  // For a computer named HOST, the first call fails and sets size to 5, the string grows to 5
  // units, and the second call succeeds with size 4.
  while (GetComputerNameW(size == 0 ? nullptr : Wide(name.data()), &size) ==
         0) {
    const Error error = GetLastError();
    // A size no larger than the present string would bring no progress, so the loop ends with the
    // error instead of repeating.
    if (error != ERROR_BUFFER_OVERFLOW || size <= name.size()) {
      name.clear();
      return error;
    }
    name.assign(size, u'\0');
  }
  name.resize(size);
  return kErrorSuccess;
}

// As the computer's name, but on success the size counts the terminator.
Error Win32SystemInfo::getUserName(std::u16string& name) {
  DWORD size = 0;
  name.clear();
  while (GetUserNameW(size == 0 ? nullptr : Wide(name.data()), &size) == 0) {
    const Error error = GetLastError();
    if (error != ERROR_INSUFFICIENT_BUFFER || size <= name.size()) {
      name.clear();
      return error;
    }
    name.assign(size, u'\0');
  }
  // For a user named Ann the size goes from 0 to 4 and stays 4, leaving a length of 3. The test
  // for 0 keeps the unsigned subtraction from wrapping.
  name.resize(size > 0 ? size - 1 : 0);
  return kErrorSuccess;
}

std::uint32_t Win32SystemInfo::getCurrentProcessId() {
  return GetCurrentProcessId();
}

Error Win32SystemInfo::processIdToSessionId(std::uint32_t processId,
                                            std::uint32_t& sessionId) {
  DWORD session = 0;
  const Error error =
      LastErrorUnless(ProcessIdToSessionId(processId, &session));
  // Zero after a failure is also the number of a real session, so the error decides whether it
  // counts.
  sessionId = session;
  return error;
}

// There is no asking for the size: a path that fills the buffer may have
// been cut, so the buffer doubles until the path leaves room.
Error Win32SystemInfo::getModuleFileName(std::u16string& path) {
  // The sizes are 260, 520 and on to 33280, which holds the longest path of 32767 units; the next,
  // 66560, is above the limit of 65534 and ends the loop.
  for (DWORD size = MAX_PATH; size <= 2 * UNICODE_STRING_MAX_CHARS; size *= 2) {
    path.assign(size, u'\0');
    const DWORD length = GetModuleFileNameW(nullptr, Wide(path.data()), size);
    if (length == 0) {
      path.clear();
      return GetLastError();
    }
    // A cut path returns a length equal to size, so only a smaller length proves that the whole
    // path arrived.
    if (length < size) {
      path.resize(length);
      return kErrorSuccess;
    }
  }
  path.clear();
  return ERROR_INSUFFICIENT_BUFFER;
}

// The first call tells the size needed, terminator included; so does a
// call whose buffer was too small, so the loop asks until it fits.
Error Win32SystemInfo::expandEnvironmentStrings(const std::u16string& source,
                                                std::u16string& expanded) {
  // An empty source gives 1, for the terminator, and ends as an empty string with success; 0 is
  // the failure.
  DWORD size = ExpandEnvironmentStringsW(Wide(source.c_str()), nullptr, 0);
  while (size != 0) {
    expanded.assign(size, u'\0');
    const DWORD needed = ExpandEnvironmentStringsW(Wide(source.c_str()),
                                                   Wide(expanded.data()), size);
    // The environment can change between the calls, so the size is checked again. If a variable
    // grew and 4 became 9, the loop goes round with 9 units. The count includes the terminator,
    // hence the 1 taken off.
    if (needed != 0 && needed <= size) {
      expanded.resize(needed - 1);
      return kErrorSuccess;
    }
    size = needed;
  }
  expanded.clear();
  return GetLastError();
}

// An empty view may hold no pointer; the function is given an empty string.
int Win32SystemInfo::compareStringOrdinal(std::u16string_view string1,
                                          std::u16string_view string2,
                                          bool ignoreCase) {
  const auto text = [](std::u16string_view view) {
    return view.empty() ? L"" : Wide(view.data());
  };
  // Both lengths are passed explicitly, so the views need no terminator.
  return CompareStringOrdinal(text(string1), static_cast<int>(string1.size()),
                              text(string2), static_cast<int>(string2.size()),
                              ignoreCase ? TRUE : FALSE);
}

Error Win32SystemInfo::formatMessage(std::uint32_t flags,
                                     std::uint32_t messageId,
                                     std::u16string& text) {
  LocalText buffer;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the function writes a pointer to its own block, so it gets
  // the address of buffer.text cast to the type of a text buffer. No arguments are supplied: a
  // message with inserts needs FORMAT_MESSAGE_IGNORE_INSERTS in flags.
  const DWORD length = FormatMessageW(
      flags | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr, messageId, 0,
      reinterpret_cast<WCHAR*>(&buffer.text), 0, nullptr);  // NOLINT
  if (length == 0 || buffer.text == nullptr) {
    text.clear();
    // The error is read into the return value before buffer's destructor calls LocalFree.
    return GetLastError();
  }
  text.assign(FromWide(buffer.text), length);
  return kErrorSuccess;
}

Error Win32SystemInfo::multiByteToWideChar(std::uint32_t codePage,
                                           std::uint32_t flags,
                                           std::string_view text,
                                           std::u16string& wide) {
  wide.clear();
  // The API rejects a length of 0, so empty text is answered here as a success.
  if (text.empty()) {
    return kErrorSuccess;
  }
  const int length = static_cast<int>(text.size());
  // A first call without a buffer counts the units. The length is explicit, so no terminator is
  // counted: the two UTF-8 bytes of U+00E9 need one unit.
  const int needed =
      MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (needed <= 0) {
    return GetLastError();
  }
  wide.resize(static_cast<std::size_t>(needed));
  if (MultiByteToWideChar(codePage, flags, text.data(), length,
                          Wide(wide.data()), needed) != needed) {
    wide.clear();
    return GetLastError();
  }
  return kErrorSuccess;
}

Error Win32SystemInfo::wideCharToMultiByte(std::uint32_t codePage,
                                           std::u16string_view text,
                                           std::string& multiByte) {
  return WideToMultiByte(codePage, text, multiByte);
}

// The one caller of WideCharToMultiByte, for the operation and for the
// desktop's strings.
Error WideToMultiByte(std::uint32_t codePage, std::u16string_view text,
                      std::string& multiByte) {
  multiByte.clear();
  if (text.empty()) {
    return kErrorSuccess;
  }
  const int length = static_cast<int>(text.size());
  // Flags of 0 and no default character mean that text the code page lacks is replaced and the
  // caller is not told. UTF-8 also requires the last two arguments to be null. U+00E9 is one unit
  // here and needs two bytes in UTF-8.
  const int needed = WideCharToMultiByte(codePage, 0, Wide(text.data()), length,
                                         nullptr, 0, nullptr, nullptr);
  if (needed <= 0) {
    return GetLastError();
  }
  multiByte.resize(static_cast<std::size_t>(needed));
  if (WideCharToMultiByte(codePage, 0, Wide(text.data()), length,
                          multiByte.data(), needed, nullptr,
                          nullptr) != needed) {
    multiByte.clear();
    return GetLastError();
  }
  return kErrorSuccess;
}

}  // namespace platform::win32
