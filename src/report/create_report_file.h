// Creates the report's file: where the command line asked (/LOG), or in
// the account's temporary directory. Either may be writable by others, so
// the file is always created new: a name already taken (a file, a
// directory, a link whether or not it leads anywhere) is never opened, and
// the next name beside it is tried instead, a bounded number of times. A
// path asked for that cannot be used leaves the report in the temporary
// directory, and says why. Anything else that fails means no report.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/handles.h"
#include "platform/new_files.h"
#include "platform/system_info.h"

namespace report {

// What became of the path the command line asked for.
struct AskedPath {
  enum class Use {
    kUsed,         // the report is there, or beside it
    kNotFullPath,  // not a drive's or a share's full path: not tried
    kAllTaken,     // it and every name beside it already taken
    kFailed,       // its creation failed with error
  };
  std::u16string path;
  Use use = Use::kUsed;
  platform::Error error = platform::kErrorSuccess;
};

struct ReportFile {
  platform::FileOwner file;        // invalid when no report could be created
  std::u16string path;             // the file created; empty when none
  std::optional<AskedPath> asked;  // none when no path was asked for
};

// Creates the file at path for writing, as the report is created: never
// an existing name (a file, a directory, a link whether or not it leads
// anywhere), others allowed to read it while it is open.
platform::Error CreateNewFile(platform::NewFiles& files,
                              const std::u16string& path,
                              platform::FileOwner& file);

// Tries the path asked for, when absolute, and NameBeside it while the name
// is taken; when that fails, or none was asked for, ReportName(time,
// processId, 0), 1, ... in the temporary directory. At most
// kReportNameAttempts names each; stops at once on any other error.
ReportFile CreateReportFile(platform::NewFiles& files,
                            const platform::LocalTime& time,
                            std::uint32_t processId,
                            const std::optional<std::u16string>& asked);

}  // namespace report
