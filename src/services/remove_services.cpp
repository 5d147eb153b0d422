#include "services/remove_services.h"

namespace services {

void RemoveServices(frame::CWinApp& app, const RemovalWatch& watch) {
  for (const product::ServiceEntry& row : product::ServiceTable) {
    if (watch.before) {
      watch.before(row);
    }
    RemoveService(app, row.serviceName, [&](const ServiceRemoval& removal) {
      if (watch.after) {
        watch.after(row, removal);
      }
    });
  }
}

}  // namespace services
