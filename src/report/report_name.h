// The report's file name: when the run started and which process ran it,
// so runs do not overwrite one another.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system_info.h"

namespace report {

// "UninstallAgent-20240517-140309-4242.log" for attempt 0, and
// "UninstallAgent-20240517-140309-4242-<attempt>.log" after it.
std::u16string ReportName(const platform::LocalTime& time,
                          std::uint32_t processId, unsigned attempt);

}  // namespace report
