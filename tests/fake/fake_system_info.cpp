/*
 * Answers a program's questions about the machine from values held in memory, starting from a
 * built-in set of error texts and environment variables that tests can replace. Each query first
 * opens an Invocation on the shared context under the name of the Windows function, then reads its
 * answer. Queries that can fail do their work in a lambda given to complete, so an injected fault
 * returns its error and the lambda's work is not done. Whether Windows is 64-bit and which session
 * each process runs in live in the context, where other parts of the machine can see them; the
 * rest belongs to this object.
 */
#include "fake/fake_system_info.h"

#include <algorithm>
#include <optional>

#include "fake/code_page.h"
#include "fake/wide_text.h"

namespace fake {
namespace {

// Named here so that formatMessage can refuse it: the text comes back in a string, so a caller has
// no use for a system-allocated buffer.
constexpr std::uint32_t kFormatMessageAllocateBuffer = 0x100;
// The longest path the system has, in UTF-16 units.
constexpr std::size_t kMaxPathLength = 32767;

}  // namespace

// Fills both maps through the public setters, so the defaults follow the same key rules as a
// test's own entries and can be replaced or removed in the same way.
FakeSystemInfo::FakeSystemInfo(Context& context) : context_(context) {
  const std::pair<platform::Error, const char16_t*> texts[] = {
      {2, u"The system cannot find the file specified."},
      {3, u"The system cannot find the path specified."},
      {5, u"Access is denied."},
      {6, u"The handle is invalid."},
      {32,
       u"The process cannot access the file because it is being used by "
       u"another process."},
      {80, u"The file exists."},
      {87, u"The parameter is incorrect."},
      {112, u"There is not enough space on the disk."},
      {145, u"The directory is not empty."},
      {234, u"More data is available."},
      {259, u"No more data is available."},
      {303,
       u"The file cannot be opened because it is in the process of being "
       u"deleted."},
      {1051,
       u"A stop control has been sent to a service that other running "
       u"services are dependent on."},
      {1052, u"The requested control is not valid for this service."},
      {1060, u"The specified service does not exist as an installed service."},
      {1061, u"The service cannot accept control messages at this time."},
      {1062, u"The service has not been started."},
      {1072, u"The specified service has been marked for deletion."},
      {1460, u"This operation returned because the timeout period expired."},
      {1814, u"The specified resource name cannot be found in the image file."},
  };
  // The line ending is added here because setErrorText stores its text exactly as given; a test
  // that sets its own text must include the CR LF itself.
  for (const auto& [error, text] : texts) {
    setErrorText(error, std::u16string(text) + u"\r\n");
  }
  // ProgramFiles names the x86 folder, as a 32-bit program sees it on 64-bit Windows. setWow64
  // leaves these variables alone, so a test of 32-bit Windows has to change them separately.
  const std::pair<const char16_t*, const char16_t*> variables[] = {
      {u"SystemDrive", u"C:"},
      {u"SystemRoot", u"C:\\windows"},
      {u"windir", u"C:\\windows"},
      {u"ProgramFiles", u"C:\\Program Files (x86)"},
      {u"ProgramFiles(x86)", u"C:\\Program Files (x86)"},
      {u"ProgramW6432", u"C:\\Program Files"},
      {u"ProgramData", u"C:\\ProgramData"},
      {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
      {u"PUBLIC", u"C:\\Users\\Public"},
      {u"USERPROFILE", u"C:\\windows\\system32\\config\\systemprofile"},
  };
  for (const auto& [name, value] : variables) {
    setEnvironmentVariable(name, value);
  }
}

void FakeSystemInfo::setEnvironmentVariable(
    std::u16string name, std::optional<std::u16string> value) {
  // The key is taken before name is moved into the map. Setting "PATH" after "Path" therefore
  // replaces the one entry, spelling included.
  const std::u16string key = upper(name);
  // An empty string is still a value: the variable stays set and expands to nothing. Only nullopt
  // removes it, after which its "%NAME%" is left as written.
  if (value) {
    environment_[key] = {std::move(name), std::move(*value)};
  } else {
    environment_.erase(key);
  }
}

void FakeSystemInfo::setErrorText(platform::Error error, std::u16string text) {
  errorTexts_[error] = std::move(text);
}

platform::LocalTime FakeSystemInfo::getLocalTime() {
  // The false goes with the calls that return a plain value: they have no error to report, so they
  // use neither complete nor finish.
  Invocation call(context_, "GetLocalTime", {}, false);
  return localTime_;
}

platform::LocalTime FakeSystemInfo::getSystemTime() {
  Invocation call(context_, "GetSystemTime", {}, false);
  return systemTime_;
}

platform::Error FakeSystemInfo::rtlGetVersion(platform::OsVersion& version) {
  Invocation call(context_, "RtlGetVersion", {});
  return call.complete([&] {
    version = version_;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSystemInfo::isWow64Process(bool& wow64) {
  Invocation call(context_, "IsWow64Process", {});
  // The output is reset before complete, so a faulted call leaves false behind and not the
  // caller's earlier value. The string queries clear their output first for the same reason.
  wow64 = false;
  return call.complete([&] {
    // True on 64-bit Windows because the program under test counts as a 32-bit one.
    wow64 = context_.windows64;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSystemInfo::getTokenElevation(bool& elevated) {
  // Shares its logged name with getTokenUser; only the argument tells them apart, so a fault meant
  // for one of them needs that argument as its filter.
  Invocation call(context_, "GetTokenInformation", {"TokenElevation"});
  elevated = false;
  return call.complete([&] {
    elevated = elevated_;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSystemInfo::getTokenUser(std::u16string& sid) {
  Invocation call(context_, "GetTokenInformation", {"TokenUser"});
  sid.clear();
  return call.complete([&] {
    sid = tokenUser_;
    return platform::kErrorSuccess;
  });
}

std::u16string FakeSystemInfo::getCommandLine() {
  Invocation call(context_, "GetCommandLineW", {}, false);
  return commandLine_;
}

platform::Error FakeSystemInfo::getComputerName(std::u16string& name) {
  Invocation call(context_, "GetComputerNameW", {});
  name.clear();
  return call.complete([&] {
    name = computerName_;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSystemInfo::getUserName(std::u16string& name) {
  Invocation call(context_, "GetUserNameW", {});
  name.clear();
  return call.complete([&] {
    name = userName_;
    return platform::kErrorSuccess;
  });
}

std::uint32_t FakeSystemInfo::getCurrentProcessId() {
  Invocation call(context_, "GetCurrentProcessId", {}, false);
  return processId_;
}

// The process itself, and the others that run (fake_processes.h); any
// other id fails as one of no process does.
platform::Error FakeSystemInfo::processIdToSessionId(std::uint32_t processId,
                                                     std::uint32_t& sessionId) {
  Invocation call(context_, "ProcessIdToSessionId",
                  {std::to_string(processId)});
  return call.complete([&] {
    // The program's own id is checked first, so an entry for the same id in otherSessions has no
    // effect. sessionId is written only on success.
    if (processId == processId_) {
      sessionId = context_.sessionId;
      return platform::kErrorSuccess;
    }
    const auto other = context_.otherSessions.find(processId);
    if (other == context_.otherSessions.end()) {
      return platform::kErrorInvalidParameter;
    }
    sessionId = other->second;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSystemInfo::getModuleFileName(std::u16string& path) {
  Invocation call(context_, "GetModuleFileNameW", {});
  path.clear();
  return call.complete([&] {
    // A path of exactly 32767 units is still returned; one of 32768 fails and leaves path empty.
    if (modulePath_.size() > kMaxPathLength) {
      return platform::kErrorInsufficientBuffer;  // no buffer holds it
    }
    path = modulePath_;
    return platform::kErrorSuccess;
  });
}

// A "%NAME%" of a variable that is not set stays as written, and the text
// goes on after its closing "%", as Wine 8 does.
platform::Error FakeSystemInfo::expandEnvironmentStrings(
    const std::u16string& source, std::u16string& expanded) {
  // source is a reference and is read again after expanded is cleared, so the two must be
  // different strings.
  Invocation call(context_, "ExpandEnvironmentStringsW", {narrow(source)});
  expanded.clear();
  return call.complete([&] {
    // For "%SystemRoot%\x", open is 0 and close is 11, the ten units between them are looked up,
    // "C:\windows" is appended and the scan resumes at 12, which copies "\x".
    for (std::size_t at = 0; at < source.size();) {
      const std::size_t open = source.find(u'%', at);
      const std::size_t close = open == std::u16string::npos
                                    ? std::u16string::npos
                                    : source.find(u'%', open + 1);
      // Without a pair of percent signs ahead, the rest is literal: "50% off" is copied whole, its
      // lone sign included.
      if (close == std::u16string::npos) {
        expanded += source.substr(at);
        break;
      }
      expanded += source.substr(at, open - at);
      const auto found =
          environment_.find(upper(source.substr(open + 1, close - open - 1)));
      // An unknown name is copied with both of its signs. "%%" looks up an empty name and so
      // normally stays "%%".
      expanded += found != environment_.end()
                      ? found->second.second
                      : source.substr(open, close + 1 - open);
      // The scan moves on in source, not in the result, so a percent sign inside a variable's
      // value is never expanded in turn.
      at = close + 1;
    }
    return platform::kErrorSuccess;
  });
}

int FakeSystemInfo::compareStringOrdinal(std::u16string_view string1,
                                         std::u16string_view string2,
                                         bool ignoreCase) {
  Invocation call(
      context_, "CompareStringOrdinal",
      {narrow(string1), narrow(string2), ignoreCase ? "TRUE" : "FALSE"});
  // The result is a number and not an error code, so complete does not fit: the fault is asked for
  // and finished by hand, and 0, which is none of the three orderings, reports the failure.
  if (call.fault() != platform::kErrorSuccess) {
    call.finish(call.fault());
    return 0;
  }
  call.finish(platform::kErrorSuccess);
  const std::u16string a =
      ignoreCase ? upper(string1) : std::u16string(string1);
  const std::u16string b =
      ignoreCase ? upper(string2) : std::u16string(string2);
  // Compares UTF-16 units by value with no locale rules; a text that is a prefix of the other
  // sorts first, so "ab" is less than "abc".
  const int order = a.compare(b);
  return order < 0   ? platform::kCstrLessThan
         : order > 0 ? platform::kCstrGreaterThan
                     : platform::kCstrEqual;
}

platform::Error FakeSystemInfo::formatMessage(std::uint32_t flags,
                                              std::uint32_t messageId,
                                              std::u16string& text) {
  Invocation call(context_, "FormatMessageW",
                  {hex(flags), std::to_string(messageId)});
  text.clear();
  return call.complete([&] {
    // The operation's buffer is its own; sources other than the system's
    // are not modelled.
    if ((flags & platform::kFormatMessageFromSystem) == 0 ||
        (flags & kFormatMessageAllocateBuffer) != 0) {
      return platform::kErrorInvalidParameter;
    }
    // The number is looked up before inserts are considered, so an unknown one gives
    // kErrorMrMidNotFound whatever the insert flag says.
    const auto found = errorTexts_.find(messageId);
    if (found == errorTexts_.end()) {
      return platform::kErrorMrMidNotFound;
    }
    // Inserts with no arguments to fill them are refused.
    if ((flags & platform::kFormatMessageIgnoreInserts) == 0 &&
        found->second.find(u'%') != std::u16string::npos) {
      return platform::kErrorInvalidParameter;
    }
    text = found->second;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSystemInfo::multiByteToWideChar(std::uint32_t codePage,
                                                    std::uint32_t flags,
                                                    std::string_view text,
                                                    std::u16string& wide) {
  Invocation call(context_, "MultiByteToWideChar",
                  {std::to_string(codePage), hex(flags), std::string(text)});
  wide.clear();
  return call.complete([&] {
    // The flags play no part for the ANSI code page; they matter only in the UTF-8 branch below.
    if (codePage == platform::kCpAcp) {
      wide = fromWindows1252(text);
      return platform::kErrorSuccess;
    }
    if (codePage != platform::kCpUtf8) {
      return platform::kErrorInvalidParameter;
    }
    // With kMbErrInvalidChars the decoder is asked to be strict, and an empty optional becomes
    // kErrorNoUnicodeTranslation with wide left empty.
    std::optional<std::u16string> converted =
        fromUtf8(text, (flags & platform::kMbErrInvalidChars) != 0);
    if (!converted) {
      return platform::kErrorNoUnicodeTranslation;
    }
    wide = std::move(*converted);
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSystemInfo::wideCharToMultiByte(std::uint32_t codePage,
                                                    std::u16string_view text,
                                                    std::string& multiByte) {
  Invocation call(context_, "WideCharToMultiByte",
                  {std::to_string(codePage), narrow(text)});
  multiByte.clear();
  return call.complete([&] {
    // Only the ANSI code page is accepted in this direction; UTF-8, which multiByteToWideChar
    // takes, is refused here.
    if (codePage != platform::kCpAcp) {
      return platform::kErrorInvalidParameter;
    }
    multiByte = toWindows1252(text);
    return platform::kErrorSuccess;
  });
}

}  // namespace fake
