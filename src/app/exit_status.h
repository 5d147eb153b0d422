// The process exit status of a run, by its outcome: by default 1 for
// every run that got to its end, what callers have always seen; with
// /StandardExitCodes the deployment engines' uninstall codes. A run held
// off by another exits with 1618 in both modes, a usage request with 0
// (1639, ERROR_INVALID_COMMAND_LINE, with /StandardExitCodes).
// This is the one place a status is decided: the application object's
// exit status and the report's line both come from ExitStatusOf.
#pragma once

#include <string>

#include "app/outcome.h"

namespace app {

struct ExitStatus {
  int status = 0;
  std::string why;  // for the report's line
};

[[nodiscard]] ExitStatus ExitStatusOf(Outcome outcome, bool standardExitCodes);
// "Exit status: 3010 (restart needed)".
[[nodiscard]] std::string ExitStatusLine(const ExitStatus& exit);

}  // namespace app
