// Stops an opened service and waits while its stop makes progress.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/services.h"
#include "report/report.h"

namespace services {

// Sends the stop request unless the service already reports stopped, then
// waits while it reports stop-pending and raises its checkpoint within each
// wait hint. Within a hint the status is re-read at a short interval, so
// the wait ends as soon as the service leaves stop-pending; a single hint
// is capped, and the whole wait ends at an overall bound counted from the
// stop request. Time the machine stalled (a poll that overran its pause by
// more than the stall allowance) is not counted against a hint, only
// against the bound. A status that cannot be read ends the wait.
//
// Each line goes to the report as it happens, after the service's prefix
// ("Service "<name>": "): the state before, the stop request and its
// reply, each status read of the wait (the first few listed, the rest
// counted), how and when the wait ended, and the time not counted against
// the hints when the machine stalled. A stop refused because services
// that depend on it are active (1051) says so, naming activeDependents (as
// the line before the stop named them) when there are some.
void StopServiceAndWait(platform::Services& services, platform::Clock& clock,
                        report::Report& report, const std::string& prefix,
                        platform::ServiceHandle service,
                        const std::string& activeDependents = {});

}  // namespace services
