// Removes every service of the product's service table, in order.
#pragma once

#include <functional>

#include "frame/app.h"
#include "product/service_table.h"
#include "services/remove_service.h"

namespace services {

// What the walk tells its caller about each row: before its service is
// touched, and what its removal came to as soon as that is known (before a
// refusal's message box).
struct RemovalWatch {
  std::function<void(const product::ServiceEntry&)> before;
  std::function<void(const product::ServiceEntry&, const ServiceRemoval&)>
      after;
};

// Stops and deletes each service of the table (see RemoveService). The
// watch, when given, lets a window name the service meanwhile and the run
// report what happened.
void RemoveServices(frame::CWinApp& app, const RemovalWatch& watch = {});

}  // namespace services
