// The run's last step, the report's last line before its closing one: whether
// anything of the agent remains after the run. Read only for the report, with
// the least access each read needs, so it can change nothing.
#pragma once

#include "platform/registry.h"
#include "platform/services.h"
#include "report/report.h"

namespace app {

// "Remains: service no, registry tree no, product entry no", each "yes"
// (with the service's state) where it remains, or "unknown (error N:
// <text>)" where it could not be told. The service is asked of the service
// manager (opened to connect, the service to query its status), the
// agent's registry tree is opened for reading and the product entry's value
// is queried. Nothing is read when the report is not active.
void RemainsLine(report::Report& report, platform::Services& services,
                 platform::Registry& registry);

}  // namespace app
