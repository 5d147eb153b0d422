/*
 * Installs, starts and inspects services, with a new manager connection for each public call and
 * no state kept between calls. The service handle is opened through that connection, so a missing
 * manager is dealt with first. The two setup functions report failure as false, while the two
 * queries answer with a word for each way they can fail.
 */
#include "fixture_services.h"

#include <windows.h>

#include "unique_handle.h"

namespace fixture {

namespace {

using standins::ScHandle;

constexpr DWORD kPollMs = 20;

// Full access to the manager takes administrator rights, and the queries need them too because
// they connect through here.
ScHandle OpenManager() {
  return ScHandle(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
}

const char* StateName(DWORD state) {
  switch (state) {
    case SERVICE_STOPPED:
      return "STOPPED";
    case SERVICE_START_PENDING:
      return "START_PENDING";
    case SERVICE_STOP_PENDING:
      return "STOP_PENDING";
    case SERVICE_RUNNING:
      return "RUNNING";
    case SERVICE_CONTINUE_PENDING:
      return "CONTINUE_PENDING";
    case SERVICE_PAUSE_PENDING:
      return "PAUSE_PENDING";
    case SERVICE_PAUSED:
      return "PAUSED";
    default:
      return "UNKNOWN";
  }
}

// Leaves state as it was when the query fails, so callers give it a starting value.
bool QueryState(SC_HANDLE service, DWORD& state) {
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service, &status)) {
    return false;
  }
  state = status.dwCurrentState;
  return true;
}

}  // namespace

bool CreateOwnProcessService(const std::string& name,
                             const std::string& binaryPath,
                             const std::string& dependsOn) {
  const ScHandle manager = OpenManager();
  if (!manager) {
    return false;
  }
  // The names it depends on, each ending in a NUL, the list in another.
  const std::string dependencies = dependsOn + std::string(2, '\0');
  // The name doubles as the display name, and the null account means LocalSystem. An empty
  // dependsOn is passed as null, meaning no dependencies.
  const ScHandle service(CreateServiceA(
      manager.get(), name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
      SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
      binaryPath.c_str(), nullptr, nullptr,
      dependsOn.empty() ? nullptr : dependencies.c_str(), nullptr, nullptr));
  return static_cast<bool>(service);
}

bool StartAndWait(const std::string& name, unsigned long timeoutMs) {
  const ScHandle manager = OpenManager();
  const ScHandle service(
      manager ? OpenServiceA(manager.get(), name.c_str(), SERVICE_ALL_ACCESS)
              : nullptr);
  // StartServiceA fails for a service that is already running, so that case gives false as well.
  if (!service || !StartServiceA(service.get(), 0, nullptr)) {
    return false;
  }
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  DWORD state = 0;
  // Any state but START_PENDING ends the wait, so a service that stops at once is reported without
  // using up the timeout. A failed query or a passed deadline leaves a state other than RUNNING,
  // and the result is false.
  while (QueryState(service.get(), state) && state == SERVICE_START_PENDING &&
         GetTickCount64() < deadline) {
    Sleep(kPollMs);
  }
  return state == SERVICE_RUNNING;
}

std::string ServiceState(const std::string& name) {
  const ScHandle manager = OpenManager();
  if (!manager) {
    return "NO_MANAGER";
  }
  const ScHandle service(
      OpenServiceA(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
  if (!service) {
    // Only this one error proves that the service is gone; others, such as access denied, must not
    // pass for a removal.
    return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? "MISSING"
                                                          : "UNOPENABLE";
  }
  DWORD state = 0;
  return QueryState(service.get(), state) ? StateName(state) : "UNQUERYABLE";
}

std::string ServiceMarked(const std::string& name) {
  const ScHandle manager = OpenManager();
  if (!manager) {
    return "NO_MANAGER";
  }
  const ScHandle service(
      OpenServiceA(manager.get(), name.c_str(), SERVICE_CHANGE_CONFIG));
  if (!service) {
    return GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST ? "MISSING"
                                                          : "UNOPENABLE";
  }
  // SERVICE_NO_CHANGE and the null pointers keep every setting, yet the manager still refuses the
  // call if the service is marked for deletion. This is why the handle asks for
  // SERVICE_CHANGE_CONFIG.
  if (ChangeServiceConfigA(service.get(), SERVICE_NO_CHANGE, SERVICE_NO_CHANGE,
                           SERVICE_NO_CHANGE, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr)) {
    return "not-marked";
  }
  return GetLastError() == ERROR_SERVICE_MARKED_FOR_DELETE
             ? "marked"
             : "error " + std::to_string(GetLastError());
}

}  // namespace fixture
