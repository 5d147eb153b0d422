// The run's one entry in the Application event log, which event forwarding
// and monitoring collect from every machine. Its source is registered
// nowhere, so the run leaves nothing in the registry: the entry carries no
// message text, only its strings, which are what collectors read.
#pragma once

#include <string>

#include "app/run_summary.h"
#include "platform/event_log.h"
#include "report/report.h"

namespace app {

// Writes the entry: its type by the outcome (information when complete or
// nothing was installed, warning when a restart is needed, error when
// incomplete or held off), an event id per outcome, and five strings, each
// one value, in this order: the outcome's keyword (OutcomeKeyword), the
// exit status as a number, the program's version, the report's path
// ("none" without one) and the verdict's line (the Result line, or the
// single-run line of a run held off). Writes the report's line: the entry
// written, or why it was not; nothing else of the run depends on it.
void WriteRunEvent(platform::EventLog& eventLog, report::Report& report,
                   const RunSummary& summary, const std::string& line);

}  // namespace app
