#include "app/run_end.h"

#include "app/exit_status.h"
#include "app/run_event.h"
#include "app/run_summary.h"
#include "report/report_text.h"
#include "report/summary_file.h"

namespace app {
namespace {

// The summary file beside the report, and its line.
void WriteSummaryFileOf(report::Report& report, platform::NewFiles& files,
                        const RunSummary& summary) {
  if (summary.report.empty()) {
    return;  // no report: no summary file either
  }
  const std::u16string path = report::SummaryFilePath(summary.report);
  const platform::Error error =
      report::WriteSummaryFile(files, path, SummaryJson(summary));
  if (error != platform::kErrorSuccess) {
    report.Line("Summary file: not written: " + report::Utf8(path) + " " +
                report.InParens(error));
    return;
  }
  report.Line("Summary file: " + report::Utf8(path));
}

}  // namespace

Outcome EndRun(report::Report& report, platform::Platform& platform,
               bool standardExitCodes, const Verdict& verdict) {
  const ExitStatus exit = ExitStatusOf(verdict.outcome, standardExitCodes);
  const RunSummary summary{verdict.outcome, exit.status, verdict.kinds,
                           report.Path()};
  WriteRunEvent(platform.eventLog, report, summary, verdict.line);
  report.Line(ExitStatusLine(exit));
  WriteSummaryFileOf(report, platform.newFiles, summary);
  report.Line(SummaryLine(summary));
  report::FinishReport(report, platform.systemInfo);
  return verdict.outcome;
}

}  // namespace app
