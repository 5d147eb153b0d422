#include "app/exit_status.h"

#include "product/constants.h"

namespace app {

ExitStatus ExitStatusOf(Outcome outcome, bool standardExitCodes) {
  if (outcome == Outcome::kUsage) {
    return {standardExitCodes ? product::kStandardUsageExitStatus
                              : product::kUsageExitStatus,
            "the usage text; nothing done"};
  }
  if (outcome == Outcome::kHeldOff) {
    return {product::kSingleRunTimedOutExitStatus,
            "another run held the machine; nothing done; run again later"};
  }
  if (!standardExitCodes) {
    return {product::kCompletedRunExitStatus,
            "the run got to its end; the Result line tells what remains"};
  }
  switch (outcome) {
    case Outcome::kComplete:
      return {product::kStandardCompleteExitStatus, "complete"};
    case Outcome::kNothingInstalled:
      return {product::kStandardCompleteExitStatus,
              "complete: nothing was installed"};
    case Outcome::kRestartNeeded:
      return {product::kStandardRestartNeededExitStatus, "restart needed"};
    case Outcome::kUsage:
    case Outcome::kIncomplete:
    case Outcome::kHeldOff:
      break;
  }
  return {product::kStandardIncompleteExitStatus, "incomplete"};
}

std::string ExitStatusLine(const ExitStatus& exit) {
  return "Exit status: " + std::to_string(exit.status) + " (" + exit.why + ")";
}

}  // namespace app
