// The report's header: when and where the program ran, as which account,
// which version of it, from where.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system_info.h"
#include "report/report.h"

namespace report {

// "2024-05-17 14:03:09".
std::string LocalTimeText(const platform::LocalTime& time);

// Writes, one line each (a fact that cannot be read shows
// "(unknown: error N: <text>)"):
//   Client Agent for Brimvale uninstaller: run report
//   Started: 2024-05-17 14:03:09
//   Computer: WORKSTATION7
//   Account: SYSTEM
//   Version: 1.0.0.1
//   Program: C:\Deploy\UninstallAgent.exe
//   Process: 4242
void WriteHeader(Report& report, platform::SystemInfo& system,
                 const platform::LocalTime& started, std::uint32_t processId);

}  // namespace report
