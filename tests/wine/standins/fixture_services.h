// Service set-up and inspection through the service control manager.
#pragma once

#include <string>

namespace fixture {

// An own-process, demand-start service; the binary path may hold
// arguments.
bool CreateOwnProcessService(const std::string& name,
                             const std::string& binaryPath,
                             const std::string& dependsOn = {});

// Starts the service and waits up to timeoutMs for it to be RUNNING.
bool StartAndWait(const std::string& name, unsigned long timeoutMs);

// "RUNNING", "STOPPED", "STOP_PENDING", ... or "MISSING".
std::string ServiceState(const std::string& name);

// "marked" when the service is marked for deletion (a configuration change
// that changes nothing is refused with 1072), "not-marked" when it is not,
// "MISSING" when there is no such service. Changes nothing.
std::string ServiceMarked(const std::string& name);

}  // namespace fixture
