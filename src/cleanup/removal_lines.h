// The report's lines for what a removal deleted and kept.
#pragma once

#include <string>

#include "cleanup/removal_tally.h"
#include "report/report.h"

namespace cleanup {

// "  <what>: N files and N directories deleted, N files and N directories
// kept" (files only when filesOnly), and ", N already gone" for entries
// that went between the listing and their open; or "  <what>: not present";
// then the first kept entries, each with the reason it stayed, and "... and N
// more".
void TallyLines(report::Report& report, const char* what,
                const RemovalTally& tally, bool filesOnly);

}  // namespace cleanup
