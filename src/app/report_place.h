// Where the run's report goes when /LOG asks for a place.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"
#include "report/create_report_file.h"

namespace app {

// How the run takes the path /LOG asked for (none when none was): decided
// before the report starts, against the install directory read quietly
// from the registry for this alone (the report is not there yet to take
// the lines of that read; the run reads it again, with its lines, later).
// See cleanup::PlaceAskedReport.
std::optional<report::AskedPlace> AskedReportPlace(
    platform::Platform& platform, const std::optional<std::u16string>& asked);

}  // namespace app
