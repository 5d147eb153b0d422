// The report of a typical run, for timing: the header, then as many lines
// of each kind as a run on the demonstration footprint writes (the service
// and its status reads, the three cleanups with their kept paths, the
// launch, each registry key and value, the last line), with the error texts
// and ANSI conversions such a run asks for.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/new_files.h"
#include "platform/system_info.h"

namespace bench {

// Writes one whole report and closes it; returns where it is, empty when
// no report could be created.
std::u16string WriteTypicalReport(platform::NewFiles& files,
                                  platform::SystemInfo& system,
                                  platform::Clock& clock);

}  // namespace bench
