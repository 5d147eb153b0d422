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
#include <utility>

#include "platform/handles.h"
#include "platform/new_files.h"
#include "platform/system_info.h"

namespace report {

// How the run takes the path the command line asked for (/LOG), decided
// before the report is created.
struct AskedPlace {
  enum class Kind {
    kFile,       // the report's own file
    kDirectory,  // a directory: the report goes in it, under its usual name
    kRefused,    // not used, for the reason given
  };
  // A file's path, taken as it is.
  AskedPlace(std::u16string path)  // NOLINT(google-explicit-constructor)
      : asked(path), where(std::move(path)) {}
  AskedPlace(std::u16string path, Kind how, std::u16string at,
             std::string why = {})
      : asked(std::move(path)),
        kind(how),
        where(std::move(at)),
        reason(std::move(why)) {}

  std::u16string asked;  // as given
  Kind kind = Kind::kFile;
  std::u16string where;  // the file, or the directory ending in a backslash
  std::string reason;    // why it is refused, as the header gives it
};

// What became of the path the command line asked for.
struct AskedPath {
  enum class Use {
    kUsed,         // the report is there, or beside it
    kInDirectory,  // the report is in the directory asked for
    kNotFullPath,  // not a drive's or a share's full path: not tried
    kAllTaken,     // it and every name beside it already taken
    kFailed,       // its creation failed with error
    kRefused,      // decided against before any creation: reason says why
    kNoDiskFile,   // it opened something that is no file on a disk
  };
  std::u16string path;
  Use use = Use::kUsed;
  platform::Error error = platform::kErrorSuccess;
  std::string reason;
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
// is taken; for a directory, ReportName(time, processId, 0), 1, ... in it;
// when that fails, or none was asked for, or the place was refused, the
// same names in the temporary directory. At most kReportNameAttempts names
// each; stops at once on any other error. What the asked path opened must
// be a file on a disk (GetFileType on its handle): a device's handle is
// closed and the temporary directory used.
ReportFile CreateReportFile(platform::NewFiles& files,
                            const platform::LocalTime& time,
                            std::uint32_t processId,
                            const std::optional<AskedPlace>& asked);

}  // namespace report
