#include "report/header.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

#include "product/constants.h"
#include "product/version.h"
#include "report/error_text.h"
#include "report/report_text.h"

namespace report {
namespace {

// The version's two spellings, for the resource script and for the text,
// must agree.
constexpr std::array<unsigned, 4> kVersionNumbers = {PROGRAM_VERSION_NUMBERS};
constexpr bool VersionTextMatches() {
  constexpr std::string_view text = PROGRAM_VERSION_TEXT;
  std::size_t at = 0;
  for (std::size_t part = 0; part < kVersionNumbers.size(); ++part) {
    unsigned value = 0;
    bool digits = false;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      digits = true;
    }
    // Without the digits flag an empty part would count as 0 and match a version number of 0.
    if (!digits || value != kVersionNumbers[part]) {
      return false;
    }
    const bool last = part + 1 == kVersionNumbers.size();
    // The text must end exactly after the last part, and each earlier part needs a dot, which at++
    // steps over. Text that ends too early fails the first test, so text[at] is not read past the
    // end.
    if (last != (at == text.size()) || (!last && text[at++] != '.')) {
      return false;
    }
  }
  return true;
}
static_assert(VersionTextMatches(), "PROGRAM_VERSION_TEXT and _NUMBERS differ");

std::string Unknown(platform::SystemInfo& system, platform::Error error) {
  return "(unknown: " + ErrorText(system, error) + ")";
}

// A fact the system gives as text, in UTF-8, or why it could not.
std::string Fact(
    platform::SystemInfo& system,
    platform::Error (platform::SystemInfo::*read)(std::u16string&)) {
  std::u16string text;
  const platform::Error error = (system.*read)(text);
  return error != platform::kErrorSuccess ? Unknown(system, error) : Utf8(text);
}

std::string Elevated(platform::SystemInfo& system) {
  bool elevated = false;
  const platform::Error error = system.getTokenElevation(elevated);
  if (error != platform::kErrorSuccess) {
    return Unknown(system, error);
  }
  return elevated ? "yes" : "no";
}

// "10.0 build 19045, 64-bit": the version Windows really is.
std::string WindowsVersion(platform::SystemInfo& system, const bool* wow64) {
  platform::OsVersion version;
  const platform::Error error = system.rtlGetVersion(version);
  std::string text =
      error != platform::kErrorSuccess
          ? Unknown(system, error)
          : std::to_string(version.major) + "." +
                std::to_string(version.minor) + " build " +
                std::to_string(version.build) +
                (version.servicePack.empty()
                     ? std::string()
                     : std::string(" ").append(Utf8(version.servicePack)));
  // Null means the bitness could not be read, and the suffix is left out. A 32-bit process under
  // WOW64 implies 64-bit Windows.
  if (wow64 != nullptr) {
    text += *wow64 ? ", 64-bit" : ", 32-bit";
  }
  return text;
}

// Which registry the keys are read and deleted in: this 32-bit program's
// view is the 32-bit one, under WOW6432Node on 64-bit Windows, where the
// agent's 32-bit installer wrote them.
std::string RegistryView(platform::SystemInfo& system, const bool* wow64,
                         platform::Error wow64Error) {
  if (wow64 == nullptr) {
    return Unknown(system, wow64Error);
  }
  return *wow64 ? "32-bit (HKLM\\SOFTWARE\\WOW6432Node)"
                : "the only one (32-bit Windows)";
}

// The command line as given, and the arguments the run ignores.
std::string CommandLine(const std::u16string& commandLine,
                        const std::vector<std::u16string>& ignored) {
  std::string text = Utf8(commandLine);
  for (std::size_t i = 0; i < ignored.size(); ++i) {
    text += (i == 0 ? " (ignored: \"" : ", \"") + Utf8(ignored[i]) + "\"";
  }
  return ignored.empty() ? text : text + ")";
}

// Where the report is, and what became of a path /LOG asked for.
std::string ReportPlace(const Report& report, platform::SystemInfo& system,
                        const std::optional<AskedPath>& asked) {
  std::string text = Utf8(report.Path());
  if (!asked) {
    return text;
  }
  const std::string path = Utf8(asked->path);
  switch (asked->use) {
    case AskedPath::Use::kUsed:
      return text +
             (report.Path() == asked->path
                  ? " (as /LOG asked)"
                  : " (/LOG asked for " + path + ", a name already taken)");
    case AskedPath::Use::kNotFullPath:
      return text + " (/LOG asked for " + path +
             ", not used: not a full path of a drive or a share)";
    case AskedPath::Use::kAllTaken:
      return text + " (/LOG asked for " + path + ", not used: it and " +
             std::to_string(product::kReportNameAttempts - 1) +
             " names beside it are taken)";
    case AskedPath::Use::kInDirectory:
      return text + " (in the directory /LOG asked for)";
    case AskedPath::Use::kRefused:
      return text + " (/LOG asked for " + path +
             ", not used: " + asked->reason + ")";
    case AskedPath::Use::kNoDiskFile:
      return text + " (/LOG asked for " + path +
             ", not used: what it opened is no file on a disk)";
    case AskedPath::Use::kFailed:
      break;
  }
  return text + " (/LOG asked for " + path +
         ", not used: " + ErrorText(system, asked->error) + ")";
}

}  // namespace

std::string LocalTimeText(const platform::LocalTime& time, bool milliseconds) {
  std::string text = Padded(time.year, 4) + "-" + Padded(time.month, 2) + "-" +
                     Padded(time.day, 2) + " " + Padded(time.hour, 2) + ":" +
                     Padded(time.minute, 2) + ":" + Padded(time.second, 2);
  if (milliseconds) {
    text += '.';
    text += Padded(time.milliseconds, 3);
  }
  return text;
}

namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  // Years are counted from March, which puts the leap day at the end: January and February belong
  // to the year before.
  year -= month <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted first to round down; yearOfEra
  // then stays within 0 to 399.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const auto yearOfEra = static_cast<unsigned>(year - era * 400);
  // With March as month 0, (153 * m + 2) / 5 is the number of days before month m: 0 for March, 31
  // for April, 61 for May.
  const unsigned dayOfYear =
      (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era of 400 years has 146097 days, and 719468 moves day 0 to 1970-01-01. That date is era 4,
  // day 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

std::int64_t Milliseconds(const platform::LocalTime& time) {
  const std::int64_t days = DaysFromCivil(time.year, time.month, time.day);
  return (((days * 24 + time.hour) * 60 + time.minute) * 60 + time.second) *
             1000 +
         time.milliseconds;
}

}  // namespace

std::string UtcOffsetText(const platform::LocalTime& local,
                          const platform::LocalTime& utc) {
  constexpr std::int64_t kMinuteMs = 60000;
  // Whole dates are compared, so a local 00:30 against 23:30 UTC of the day before gives 60
  // minutes. Adding half a minute away from zero before the division rounds to the nearest minute:
  // 7199980 ms becomes 120 minutes, not 119.
  const std::int64_t ms = Milliseconds(local) - Milliseconds(utc);
  // Read one after the other, the two may lie a moment apart.
  const std::int64_t minutes =
      (ms >= 0 ? ms + kMinuteMs / 2 : ms - kMinuteMs / 2) / kMinuteMs;
  // The sign is split off first, so that -210 minutes yields 3 and 30 for "-03:30" and no negative
  // remainder reaches the unsigned casts.
  const std::int64_t size = minutes < 0 ? -minutes : minutes;
  return std::string(minutes < 0 ? "-" : "+") +
         Padded(static_cast<std::uint32_t>(size / 60), 2) + ":" +
         Padded(static_cast<std::uint32_t>(size % 60), 2);
}

void WriteHeader(Report& report, platform::SystemInfo& system,
                 const platform::LocalTime& started, std::uint32_t processId,
                 const HeaderArguments& arguments) {
  // Each fact is read just before its line, and none once a write failed.
  bool wow64 = false;
  platform::Error wow64Error = platform::kErrorSuccess;
  const auto bitness = [&]() -> const bool* {
    wow64Error = system.isWow64Process(wow64);
    return wow64Error == platform::kErrorSuccess ? &wow64 : nullptr;
  };
  const bool* wow64Known = nullptr;
  const std::pair<const char*, std::function<std::string()>> lines[] = {
      {"", [] { return std::string(product::kReportTitle); }},
      {"Started: ",
       [&] {
         return LocalTimeText(started, true) + " " +
                UtcOffsetText(started, system.getSystemTime());
       }},
      {"Computer: ",
       [&] { return Fact(system, &platform::SystemInfo::getComputerName); }},
      {"Account: ",
       [&] { return Fact(system, &platform::SystemInfo::getUserName); }},
      {"Elevated: ", [&] { return Elevated(system); }},
      {"Windows: ",
       [&] {
         wow64Known = bitness();
         return WindowsVersion(system, wow64Known);
       }},
      {"Registry view: ",
       [&] { return RegistryView(system, wow64Known, wow64Error); }},
      {"Version: ", [] { return std::string(PROGRAM_VERSION_TEXT); }},
      {"Program: ",
       [&] { return Fact(system, &platform::SystemInfo::getModuleFileName); }},
      {"Command line: ",
       [&] { return CommandLine(arguments.commandLine, arguments.ignored); }},
      {"Process: ", [&] { return std::to_string(processId); }},
      {"Report: ",
       [&] { return ReportPlace(report, system, arguments.asked); }},
  };
  for (const auto& [label, fact] : lines) {
    if (!report.Active()) {
      return;
    }
    report.Line(label + fact());
  }
}

}  // namespace report
