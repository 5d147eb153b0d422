// The report's lines for what a removal deleted and kept.
#pragma once

#include <string>

#include "cleanup/removal_tally.h"
#include "report/report.h"

namespace cleanup {

// A path as an administrator types it: without the long-path prefix
// ("\\?\C:\Agent" as "C:\Agent", "\\?\UNC\server\share" as
// "\\server\share").
std::string ShownPath(const std::u16string& path);

// "  <what>: N files and N directories deleted, N files and N directories
// kept" (files only when filesOnly), or "  <what>: not present"; then the
// first kept entries, each with the reason it stayed, and "... and N more".
void TallyLines(report::Report& report, const char* what,
                const RemovalTally& tally, bool filesOnly);

}  // namespace cleanup
