// The run's Result line, in one of three states a deployment rule can
// match:
//   Result: complete
//   Result: restart needed: <what goes at the restart>
//   Result: incomplete: <what remains>; goes at the restart: <what goes>
// the last part only when something goes at the restart.
#pragma once

#include <string>
#include <vector>

#include "app/outcome.h"

namespace app {

// remaining: the short names of what remains that no restart removes (or
// is not known); atRestart: of what goes at the next restart;
// nothingInstalled: the run found no agent to remove. The outcome is
// kComplete, kNothingInstalled (a complete run that found no agent; its
// line is "Result: complete" too), kRestartNeeded or kIncomplete.
[[nodiscard]] Verdict ResultLine(const std::vector<std::string>& remaining,
                                 const std::vector<std::string>& atRestart,
                                 bool nothingInstalled);

}  // namespace app
