// A brief hold by another program is waited out: an entry opened by a
// scanner or an indexer for a moment (32), or a directory whose last
// entries are still going as other handles on them close (145), is tried
// again a few times within well under a second before it is kept.
#pragma once

#include "platform/clock.h"
#include "platform/types.h"
#include "product/constants.h"

namespace cleanup {

inline bool IsBusy(platform::Error error) {
  return error == platform::kErrorSharingViolation ||
         error == platform::kErrorDirNotEmpty;
}

// Calls attempt, and again after each of the waits while it reports busy;
// the last result is returned.
template <typename Attempt>
platform::Error RetriedWhileBusy(platform::Clock& clock, Attempt attempt) {
  platform::Error error = attempt();
  for (const std::uint32_t wait : product::kBusyRetryWaitsMs) {
    if (!IsBusy(error)) {
      break;
    }
    clock.sleep(wait);
    error = attempt();
  }
  return error;
}

}  // namespace cleanup
