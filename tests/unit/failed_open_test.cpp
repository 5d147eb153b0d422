// The Windows error a failed native open gives the walk, from its status:
// the system's own mapping, but for an entry whose deletion is under way,
// which keeps an error of its own so that it is counted as going.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/nt_status.h"

namespace {

TEST(FailedOpen, EachStatusTheWalkTellsApartGivesItsOwnError) {
  struct Case {
    const char* what;
    std::uint32_t status;
    platform::Error systemError;  // RtlNtStatusToDosError's mapping
    platform::Error error;        // what the walk is given
  };
  const Case cases[] = {
      {"delete pending: its own error, not the system's 5",
       platform::kStatusDeletePending, platform::kErrorAccessDenied,
       platform::kErrorDeletePending},
      {"access denied", platform::kStatusAccessDenied,
       platform::kErrorAccessDenied, platform::kErrorAccessDenied},
      {"cannot delete", platform::kStatusCannotDelete,
       platform::kErrorAccessDenied, platform::kErrorAccessDenied},
      {"sharing violation", platform::kStatusSharingViolation,
       platform::kErrorSharingViolation, platform::kErrorSharingViolation},
      {"name not found", platform::kStatusObjectNameNotFound,
       platform::kErrorFileNotFound, platform::kErrorFileNotFound},
      {"path not found", platform::kStatusObjectPathNotFound,
       platform::kErrorPathNotFound, platform::kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::errorOfFailedOpen(c.status, c.systemError), c.error);
  }
}

}  // namespace
