// How a run ended, as its exit status, its event log entry and its report
// tell it.
#pragma once

#include <string>

namespace app {

enum class Outcome {
  kUsage,             // asked for the usage text: nothing else done
  kComplete,          // nothing of the agent remains
  kNothingInstalled,  // nothing of it was there to begin with
  kRestartNeeded,     // what remains goes at the next restart
  kIncomplete,        // something remains that no restart removes
  kHeldOff,           // another run held the machine: nothing done
};

// The outcome and the report's line that tells it: the Result line, or
// the single-run line of a run held off.
struct Verdict {
  Outcome outcome = Outcome::kIncomplete;
  std::string line;
};

}  // namespace app
