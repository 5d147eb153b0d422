// The run's close: its event log entry, its exit status and the report's
// last lines, the same for a run that got to its end and one held off.
#pragma once

#include "app/outcome.h"
#include "platform/platform.h"
#include "report/report.h"

namespace app {

// Writes the event log entry and its line, then
//   Exit status: N (why)
//   Finished: <local time>
// closes the report and returns the verdict's outcome, which the
// application object turns into its exit status (ExitStatusOf).
[[nodiscard]] Outcome EndRun(report::Report& report,
                             platform::Platform& platform,
                             bool standardExitCodes, const Verdict& verdict);

}  // namespace app
