/*
 * Turns the Windows service state codes 1 to 7 into fixed words for the report.
 */
#include "services/service_state_name.h"

namespace services {

std::string ServiceStateName(std::uint32_t state) {
  switch (state) {
    case 1:
      return "stopped";
    case 2:
      return "start pending";
    case 3:
      return "stop pending";
    case 4:
      return "running";
    case 5:
      return "continue pending";
    case 6:
      return "pause pending";
    case 7:
      return "paused";
    default:
      // Any other value keeps its number: 0 gives "state 0", 8 gives "state 8".
      return "state " + std::to_string(state);
  }
}

}  // namespace services
