// The one request the program answers instead of running: its usage text.
#pragma once

#include "app/outcome.h"
#include "frame/app.h"

namespace app {

// Shows the usage text in a message box, only where someone can answer it
// (the rule the refused deletion's box follows): a box no one can see
// would hold the process for good. Elsewhere nothing is shown. The run's
// outcome is then kUsage.
[[nodiscard]] Outcome ShowUsage(frame::CWinApp& app);

}  // namespace app
