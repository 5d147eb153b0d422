// The run's close: its event log entry, its exit status, its summary and
// the report's last lines, the same for a run that got to its end and one
// held off.
#pragma once

#include "app/outcome.h"
#include "platform/platform.h"
#include "report/report.h"

namespace app {

// Writes the event log entry and its line, then
//   Exit status: N (why)
//   Summary file: <the report's path with .json>
//   Summary: outcome=... (SummaryLine)
//   Finished: <local time>
// closes the report and returns the verdict's outcome, which the
// application object turns into its exit status (ExitStatusOf). The
// summary file is written only beside a report that was created; its line
// says where, or why it is not there.
[[nodiscard]] Outcome EndRun(report::Report& report,
                             platform::Platform& platform,
                             bool standardExitCodes, const Verdict& verdict);

}  // namespace app
