// What Windows holds for the next restart at or below the install
// directory once its cleanup ended: this run's deletions and those an
// earlier run asked for that no restart has done yet. While any waits, the
// directory is not finished: a file written into a scheduled directory
// would keep it, and a reinstall to the same path would lose its files of
// the same names at the restart.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "report/report.h"

namespace app {

struct PendingFound {
  // The error of the read; success when it was read.
  platform::Error error = platform::kErrorSuccess;
  // Those pending there, in order, in the long-path form.
  std::vector<std::u16string> paths;
};

// Reads PendingFileRenameOperations for the deletions at or below
// directory (the long-path form the walk uses) and, when any is found or
// the read failed, writes one line: how many, the first few named.
[[nodiscard]] PendingFound FindPendingBelow(platform::Platform& platform,
                                            report::Report& report,
                                            const std::u16string& directory);

// How many were found: none when nothing was looked for (no cleanup ran),
// nothing when the read failed (not known).
[[nodiscard]] std::optional<std::size_t> PendingCount(
    const std::optional<PendingFound>& found);

}  // namespace app
