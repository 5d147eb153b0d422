// Removes every service of the product's service table, in order.
#pragma once

#include <array>

#include "frame/app.h"
#include "product/service_table.h"
#include "report/report.h"

namespace services {

// For each row of the service table, whether its deletion was accepted.
using DeletionsAccepted = std::array<bool, product::ServiceTable.size()>;

// Stops and deletes each service of the table (see RemoveService), with no
// window to show them: when the progress dialog cannot.
[[nodiscard]] DeletionsAccepted RemoveServices(frame::CWinApp& app,
                                               report::Report& report);

}  // namespace services
