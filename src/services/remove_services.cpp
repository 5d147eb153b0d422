/*
 * Walks the service table once, storing each RemoveService result at its row's index; a false does
 * not keep later services from being tried.
 */
#include "services/remove_services.h"

#include "product/service_table.h"
#include "services/remove_service.h"

namespace services {

DeletionsAccepted RemoveServices(frame::CWinApp& app, report::Report& report) {
  DeletionsAccepted accepted{};
  for (std::size_t i = 0; i < product::ServiceTable.size(); ++i) {
    accepted[i] =
        RemoveService(app, report, product::ServiceTable[i].serviceName);
  }
  return accepted;
}

}  // namespace services
