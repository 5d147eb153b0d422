// Creates the report's file in the account's temporary directory. That
// directory is writable by others, so the file is always created new: a
// name already taken (a file, a directory, a link whether or not it leads
// anywhere) is never opened, and the next name is tried instead, a bounded
// number of times. Anything else that fails means no report.
#pragma once

#include <cstdint>
#include <string>

#include "platform/handles.h"
#include "platform/new_files.h"
#include "platform/system_info.h"

namespace report {

struct ReportFile {
  platform::FileOwner file;  // invalid when no report could be created
  std::u16string path;       // the file created; empty when none
};

// Tries ReportName(time, processId, 0), 1, ... while the name is taken, at
// most kReportNameAttempts names; stops at once on any other error.
ReportFile CreateReportFile(platform::NewFiles& files,
                            const platform::LocalTime& time,
                            std::uint32_t processId);

}  // namespace report
