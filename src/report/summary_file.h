// The summary file beside the report: the same name with ".json" in place
// of ".log", in the same directory, created as the report was (always new,
// never through a link), written whole at the run's end.
#pragma once

#include <string>
#include <string_view>

#include "platform/new_files.h"

namespace report {

// "C:\logs\u.log" -> "C:\logs\u.json" (".log" in any case); a name that
// ends otherwise keeps its whole name and gains ".json": "C:\logs\u.txt"
// -> "C:\logs\u.txt.json", so the file is never the report itself.
[[nodiscard]] std::u16string SummaryFilePath(const std::u16string& reportPath);

// Creates the file new at path (CreateNewFile) and writes text to it in one
// write: kErrorSuccess, or the error of the creation or of the write (a
// write cut short as kErrorDiskFull). The file is closed either way.
[[nodiscard]] platform::Error WriteSummaryFile(platform::NewFiles& files,
                                               const std::u16string& path,
                                               std::string_view text);

}  // namespace report
