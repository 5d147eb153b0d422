// Removes every service of the product's service table, in order.
#pragma once

#include "frame/app.h"
#include "report/report.h"

namespace services {

// Stops and deletes each service of the table (see RemoveService), with no
// window to show them: when the progress dialog cannot.
void RemoveServices(frame::CWinApp& app, report::Report& report);

}  // namespace services
