// Removes every service of the product's service table, in order.
#pragma once

#include <functional>

#include "frame/app.h"
#include "product/service_table.h"

namespace services {

// Called with each row before its service is touched.
using AnnounceService = std::function<void(const product::ServiceEntry&)>;

// Stops and deletes each service of the table (see RemoveService). The
// announcement, when given, lets a window name the service meanwhile.
void RemoveServices(frame::CWinApp& app, const AnnounceService& announce = {});

}  // namespace services
