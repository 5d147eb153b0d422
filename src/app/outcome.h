// How a run ended, as its exit status, its event log entry and its report
// tell it.
#pragma once

#include <string>
#include <utility>

#include "app/remaining_kinds.h"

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
// the single-run line of a run held off; and what remains by kind (none
// read for a run held off).
struct Verdict {
  Verdict() = default;
  Verdict(Outcome ended, std::string told, RemainingKinds found = {})
      : outcome(ended), line(std::move(told)), kinds(std::move(found)) {}

  Outcome outcome = Outcome::kIncomplete;
  std::string line;
  RemainingKinds kinds;
};

}  // namespace app
