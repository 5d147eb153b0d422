// Stops an opened service and waits while its stop makes progress.
#pragma once

#include "platform/clock.h"
#include "platform/services.h"

namespace services {

// Sends the stop request unless the service already reports stopped, then
// waits while it reports stop-pending and raises its checkpoint within each
// wait hint. Within a hint the status is re-read at a short interval, so
// the wait ends as soon as the service leaves stop-pending; a single hint
// is capped, and the whole wait ends at an overall bound counted from the
// stop request. A status that cannot be read ends the wait.
void StopServiceAndWait(platform::Services& services, platform::Clock& clock,
                        platform::ServiceHandle service);

}  // namespace services
