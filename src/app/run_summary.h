// The run's outcome for machines: the same fields in the report's
// Summary line and in the summary file beside the report, each a view of
// the one outcome, in words that stay the same from version to version.
//   Summary: outcome=incomplete status=1603 remains=install-path-kept,log
//     unknown=none atRestart=service restartNeeded=yes version=1.0.0.1
//     report="C:\Windows\Temp\UninstallAgent-20240517-140309-4242.log"
// and as JSON, in ASCII alone:
//   {"outcome":"incomplete","status":1603,"remains":["install-path-kept",
//   "log"],"unknown":[],"atRestart":["service"],"restartNeeded":true,
//   "version":"1.0.0.1","report":"C:\\Windows\\Temp\\..."}
#pragma once

#include <string>

#include "app/outcome.h"

namespace app {

struct RunSummary {
  Outcome outcome = Outcome::kIncomplete;
  int status = 0;  // the exit status, as ExitStatusOf decided it
  RemainingKinds kinds;
  std::u16string report;  // the report's path; empty when none
};

// "usage", "complete", "nothing-installed", "restart-needed",
// "incomplete", "held-off".
[[nodiscard]] std::string OutcomeKeyword(Outcome outcome);
// The program's version, "1.0.0.1".
[[nodiscard]] std::string ProgramVersion();
// Whether anything goes at the next restart.
[[nodiscard]] bool RestartNeeded(const RunSummary& summary);
// The report's line: the fields as key=value, one blank between them; a
// list's kinds joined by ',' ("none" when empty); the report's path in
// double quotes (Windows names hold none), its start left out, "..." in
// its place, where the line would be longer than kSummaryLineBytes.
[[nodiscard]] std::string SummaryLine(const RunSummary& summary);
// The summary file's text: one JSON object on one line, ending in CR LF.
[[nodiscard]] std::string SummaryJson(const RunSummary& summary);

}  // namespace app
