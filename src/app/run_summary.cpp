#include "app/run_summary.h"

#include <vector>

#include "product/constants.h"
#include "product/version.h"
#include "report/json_text.h"
#include "report/report_text.h"

namespace app {
namespace {

constexpr const char* kEllipsis = "...";

std::string Listed(const std::vector<std::string>& kinds) {
  std::string text;
  for (const std::string& kind : kinds) {
    text += (text.empty() ? "" : ",") + kind;
  }
  return text.empty() ? "none" : text;
}

std::string JsonList(const std::vector<std::string>& kinds) {
  std::string json = "[";
  for (const std::string& kind : kinds) {
    json +=
        (json.size() > 1 ? "," : "") + report::JsonString(report::Utf16(kind));
  }
  return json + "]";
}

// The path as the line shows it: on one line, no double quote in it.
std::string ShownPath(const std::u16string& path) {
  std::string shown = report::VisibleLine(report::Utf8(path));
  std::string safe;
  for (const char c : shown) {
    safe += c == '"' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
  }
  return safe;
}

// The path's end, at most room bytes with "..." before it, cut where a
// UTF-8 character starts.
std::string PathEnd(const std::string& path, std::size_t room) {
  if (path.size() <= room) {
    return path;
  }
  const std::size_t ellipsis = std::string(kEllipsis).size();
  std::size_t from = path.size() - (room > ellipsis ? room - ellipsis : 0);
  while (from < path.size() &&
         (static_cast<unsigned char>(path[from]) & 0xC0) == 0x80) {
    ++from;
  }
  return kEllipsis + path.substr(from);
}

}  // namespace

std::string OutcomeKeyword(Outcome outcome) {
  switch (outcome) {
    case Outcome::kUsage:
      return "usage";
    case Outcome::kComplete:
      return "complete";
    case Outcome::kNothingInstalled:
      return "nothing-installed";
    case Outcome::kRestartNeeded:
      return "restart-needed";
    case Outcome::kIncomplete:
      return "incomplete";
    case Outcome::kHeldOff:
      break;
  }
  return "held-off";
}

std::string ProgramVersion() { return PROGRAM_VERSION_TEXT; }

bool RestartNeeded(const RunSummary& summary) {
  return !summary.kinds.atRestart.empty();
}

std::string SummaryLine(const RunSummary& summary) {
  const std::string fields =
      "Summary: outcome=" + OutcomeKeyword(summary.outcome) +
      " status=" + std::to_string(summary.status) +
      " remains=" + Listed(summary.kinds.remains) +
      " unknown=" + Listed(summary.kinds.unknown) +
      " atRestart=" + Listed(summary.kinds.atRestart) +
      " restartNeeded=" + (RestartNeeded(summary) ? "yes" : "no") +
      " version=" + ProgramVersion() + " report=\"";
  const std::size_t quote = 1;
  const std::size_t room =
      product::kSummaryLineBytes > fields.size() + quote
          ? product::kSummaryLineBytes - fields.size() - quote
          : 0;
  return fields + PathEnd(ShownPath(summary.report), room) + "\"";
}

std::string SummaryJson(const RunSummary& summary) {
  return "{\"outcome\":" +
         report::JsonString(report::Utf16(OutcomeKeyword(summary.outcome))) +
         ",\"status\":" + std::to_string(summary.status) +
         ",\"remains\":" + JsonList(summary.kinds.remains) +
         ",\"unknown\":" + JsonList(summary.kinds.unknown) +
         ",\"atRestart\":" + JsonList(summary.kinds.atRestart) +
         ",\"restartNeeded\":" + (RestartNeeded(summary) ? "true" : "false") +
         ",\"version\":" + report::JsonString(report::Utf16(ProgramVersion())) +
         ",\"report\":" + report::JsonString(summary.report) + "}\r\n";
}

}  // namespace app
