#include "app/run_end.h"

#include "app/exit_status.h"
#include "app/run_event.h"

namespace app {

Outcome EndRun(report::Report& report, platform::Platform& platform,
               bool standardExitCodes, const Verdict& verdict) {
  const ExitStatus exit = ExitStatusOf(verdict.outcome, standardExitCodes);
  const std::string exitLine = ExitStatusLine(exit);
  WriteRunEvent(platform.eventLog, report, verdict, exitLine);
  report.Line(exitLine);
  report::FinishReport(report, platform.systemInfo);
  return verdict.outcome;
}

}  // namespace app
