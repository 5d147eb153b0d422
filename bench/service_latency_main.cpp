// Times the program's service removal on a running service: from the stop
// request to the service being gone from the service manager, in
// milliseconds.
#include <windows.h>

#include <cstdio>

#include "platform/handles.h"
#include "platform/win32/win32_platform.h"
#include "report/report.h"
#include "services/stop_service_and_wait.h"

namespace {

// Only the does-not-exist answer counts as gone. A manager that can't be opened, or any other
// error such as a deletion still pending, reads as not gone, so the caller keeps polling.
bool Gone(platform::Services& services, const char* name) {
  platform::ScManagerOwner manager(services);
  platform::ServiceOwner service(services);
  return services.openSCManager(platform::kScManagerAllAccess,
                                manager.receive()) == 0 &&
         services.openService(manager.get(), name, platform::kServiceAllAccess,
                              service.receive()) ==
             platform::kErrorServiceDoesNotExist;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    (void)std::fprintf(stderr, "usage: service_latency <service name>\n");
    return 2;
  }
  platform::win32::Win32Services services;
  platform::win32::Win32Clock clock;
  platform::ScManagerOwner manager(services);
  platform::ServiceOwner service(services);
  if (services.openSCManager(platform::kScManagerAllAccess,
                             manager.receive()) != 0 ||
      services.openService(manager.get(), argv[1], platform::kServiceAllAccess,
                           service.receive()) != 0) {
    (void)std::fprintf(stderr, "service not found\n");
    return 1;
  }
  // Taken after both opens, so their cost stays out of the figure.
  const DWORD start = GetTickCount();
  report::Report noReport;
  services::StopServiceAndWait(services, clock, noReport, "", service.get());
  services.deleteService(service.get());
  // Windows removes a deleted service only once its last handle is closed, so these must go before
  // the polling starts; held open, they would keep the service in place.
  service.reset();
  manager.reset();
  while (!Gone(services, argv[1])) {
    // Gives up after two minutes with nothing printed. The unsigned subtraction stays right when
    // the tick count wraps: start 4294967290 and now 10 give 16.
    if (GetTickCount() - start > 120000) {
      return 1;
    }
    Sleep(5);
  }
  std::printf("%lu\n", static_cast<unsigned long>(GetTickCount() - start));
  return 0;
}
