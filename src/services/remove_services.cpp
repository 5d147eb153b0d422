#include "services/remove_services.h"

#include "product/service_table.h"
#include "services/remove_service.h"

namespace services {

void RemoveServices(frame::CWinApp& app, report::Report& report) {
  for (const product::ServiceEntry& row : product::ServiceTable) {
    RemoveService(app, report, row.serviceName);
  }
}

}  // namespace services
