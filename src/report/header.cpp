#include "report/header.h"

#include <array>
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
    if (!digits || value != kVersionNumbers[part]) {
      return false;
    }
    const bool last = part + 1 == kVersionNumbers.size();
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

}  // namespace

std::string LocalTimeText(const platform::LocalTime& time) {
  return Padded(time.year, 4) + "-" + Padded(time.month, 2) + "-" +
         Padded(time.day, 2) + " " + Padded(time.hour, 2) + ":" +
         Padded(time.minute, 2) + ":" + Padded(time.second, 2);
}

void WriteHeader(Report& report, platform::SystemInfo& system,
                 const platform::LocalTime& started, std::uint32_t processId) {
  // Each fact is read just before its line, and none once a write failed.
  const std::pair<const char*, std::function<std::string()>> lines[] = {
      {"", [] { return std::string(product::kReportTitle); }},
      {"Started: ", [&] { return LocalTimeText(started); }},
      {"Computer: ",
       [&] { return Fact(system, &platform::SystemInfo::getComputerName); }},
      {"Account: ",
       [&] { return Fact(system, &platform::SystemInfo::getUserName); }},
      {"Version: ", [] { return std::string(PROGRAM_VERSION_TEXT); }},
      {"Program: ",
       [&] { return Fact(system, &platform::SystemInfo::getModuleFileName); }},
      {"Process: ", [&] { return std::to_string(processId); }},
  };
  for (const auto& [label, fact] : lines) {
    if (!report.active()) {
      return;
    }
    report.line(label + fact());
  }
}

}  // namespace report
