// The report's header: when and where the program ran, as which account,
// which version of it, from where.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system_info.h"
#include "report/report.h"

namespace report {

// "2024-05-17 14:03:09", or with milliseconds "2024-05-17 14:03:09.250".
std::string LocalTimeText(const platform::LocalTime& time,
                          bool milliseconds = false);
// "+02:00": how far the local time is ahead of UTC (the same moment read
// both ways), to the minute.
std::string UtcOffsetText(const platform::LocalTime& local,
                          const platform::LocalTime& utc);

// Writes, one line each (a fact that cannot be read shows
// "(unknown: error N: <text>)"):
//   Client Agent for Brimvale uninstaller: run report
//   Started: 2024-05-17 14:03:09.250 +02:00
//   Computer: WORKSTATION7
//   Account: SYSTEM
//   Elevated: yes
//   Windows: 10.0 build 19045, 64-bit
//   Registry view: 32-bit (HKLM\SOFTWARE\WOW6432Node)
//   Version: 1.0.0.1
//   Program: C:\Deploy\UninstallAgent.exe
//   Command line: "C:\Deploy\UninstallAgent.exe"
//   Process: 4242
void WriteHeader(Report& report, platform::SystemInfo& system,
                 const platform::LocalTime& started, std::uint32_t processId);

}  // namespace report
