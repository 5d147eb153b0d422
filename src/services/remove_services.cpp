#include "services/remove_services.h"

#include "services/remove_service.h"

namespace services {

void RemoveServices(frame::CWinApp& app, const AnnounceService& announce) {
  for (const product::ServiceEntry& row : product::ServiceTable) {
    if (announce) {
      announce(row);
    }
    RemoveService(app, row.serviceName);
  }
}

}  // namespace services
