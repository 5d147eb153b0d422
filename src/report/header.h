// The report's header: when and where the program ran, as which account,
// which version of it, from where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_info.h"
#include "report/create_report_file.h"
#include "report/report.h"

namespace report {

// "2024-05-17 14:03:09", or with milliseconds "2024-05-17 14:03:09.250".
std::string LocalTimeText(const platform::LocalTime& time,
                          bool milliseconds = false);
// "+02:00": how far the local time is ahead of UTC (the same moment read
// both ways), to the minute.
std::string UtcOffsetText(const platform::LocalTime& local,
                          const platform::LocalTime& utc);

// What the header tells of the command line: the arguments the run
// ignores, and what became of a path asked for the report.
struct HeaderArguments {
  const std::u16string& commandLine;  // as given
  const std::vector<std::u16string>& ignored;
  const std::optional<AskedPath>& asked;
};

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
//   Command line: "C:\Deploy\UninstallAgent.exe" /S (ignored: "/S")
//   Process: 4242
//   Report: C:\Windows\Temp\UninstallAgent-20240517-140309-4242.log
// the last with what became of a path /LOG asked for: "(as /LOG asked)",
// "(in the directory /LOG asked for)", "(/LOG asked for <path>, a name
// already taken)" or "(/LOG asked for <path>, not used: <why>)".
void WriteHeader(Report& report, platform::SystemInfo& system,
                 const platform::LocalTime& started, std::uint32_t processId,
                 const HeaderArguments& arguments);

}  // namespace report
