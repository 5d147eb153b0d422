#include "app/run_event.h"

#include <cstdint>
#include <vector>

#include "platform/handles.h"
#include "product/constants.h"
#include "report/report_text.h"

namespace app {
namespace {

struct EntryKind {
  std::uint16_t type;
  const char* typeName;
  std::uint32_t eventId;
};

EntryKind KindOf(Outcome outcome) {
  switch (outcome) {
    case Outcome::kComplete:
      return {platform::kEventlogInformationType, "information",
              product::kEventComplete};
    case Outcome::kNothingInstalled:
      return {platform::kEventlogInformationType, "information",
              product::kEventNothingInstalled};
    case Outcome::kRestartNeeded:
      return {platform::kEventlogWarningType, "warning",
              product::kEventRestartNeeded};
    case Outcome::kIncomplete:
      return {platform::kEventlogErrorType, "error", product::kEventIncomplete};
    case Outcome::kUsage:  // no run, no entry: never written
    case Outcome::kHeldOff:
      break;
  }
  return {platform::kEventlogErrorType, "error", product::kEventHeldOff};
}

std::string ReportPathText(const std::u16string& path) {
  return path.empty() ? product::kNoReportWord : report::Utf8(path);
}

}  // namespace

void WriteRunEvent(platform::EventLog& eventLog, report::Report& report,
                   const RunSummary& summary, const std::string& line) {
  const EntryKind kind = KindOf(summary.outcome);
  const std::string source = report::Utf8(product::kEventSourceName);
  platform::EventSourceOwner handle(eventLog);
  const platform::Error registered =
      eventLog.registerEventSource(product::kEventSourceName, handle.receive());
  if (registered != platform::kErrorSuccess) {
    report.Line("Event log: no Application entry: the source " + source +
                " could not be opened " + report.InParens(registered));
    return;
  }
  const std::vector<std::u16string> strings = {
      report::Utf16(OutcomeKeyword(summary.outcome)),
      report::Utf16(std::to_string(summary.status)),
      report::Utf16(ProgramVersion()),
      report::Utf16(report::VisibleLine(ReportPathText(summary.report))),
      report::Utf16(report::VisibleLine(line))};
  const platform::Error written =
      eventLog.reportEvent(handle.get(), kind.type, 0, kind.eventId, strings);
  if (written != platform::kErrorSuccess) {
    report.Line("Event log: no Application entry: it could not be written " +
                report.InParens(written));
    return;
  }
  report.Line("Event log: Application entry " + std::to_string(kind.eventId) +
              " (" + kind.typeName + ") written, source " + source);
}

}  // namespace app
