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

// The path asked for (attempt 0), then "-<attempt>" put before its name's
// extension, or at its end when the name has none:
// "C:\logs\u.log", "C:\logs\u-1.log", ...
std::u16string NameBeside(const std::u16string& path, unsigned attempt);

}  // namespace report
