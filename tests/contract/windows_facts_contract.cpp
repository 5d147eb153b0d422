// The errors the install directory's walk is given for the statuses its
// native opens fail with, through the system's own mapping; and that
// mapping gives a delete-pending entry the 5 of a refusal, which is why
// that status keeps an error of its own.
//
// The facts of the report's header as Windows tells them another way: the
// program is a 32-bit one, so it runs under WOW64 exactly where the
// machine's own processor is not a 32-bit x86 one; its local time is UTC
// in the machine's zone. Under Wine these tests run in a zone east of UTC
// (the contract tests' TZ), so that the two times differ.
#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <cstdlib>

#include "contract/contract_test.h"
#include "platform/nt_status.h"

namespace contract {
namespace {

SYSTEMTIME Native(const platform::LocalTime& time) {
  return {time.year, time.month,  time.dayOfWeek, time.day,
          time.hour, time.minute, time.second,    time.milliseconds};
}

// Milliseconds from one time to the other.
long long MsBetween(const SYSTEMTIME& from, const SYSTEMTIME& to) {
  FILETIME a{};
  FILETIME b{};
  EXPECT_TRUE(SystemTimeToFileTime(&from, &a));
  EXPECT_TRUE(SystemTimeToFileTime(&to, &b));
  const auto ticks = [](const FILETIME& t) {
    return static_cast<long long>(
        (static_cast<unsigned long long>(t.dwHighDateTime) << 32) |
        t.dwLowDateTime);
  };
  return (ticks(b) - ticks(a)) / 10000;
}

class WindowsFactsContract : public ContractTest {};

TEST_F(WindowsFactsContract, Wow64ExactlyWhereTheMachineIsWider) {
  static_assert(sizeof(void*) == 4, "the program and its tests are 32-bit");
  SYSTEM_INFO machine{};
  GetNativeSystemInfo(&machine);
  const bool wider =
      machine.wProcessorArchitecture != PROCESSOR_ARCHITECTURE_INTEL;
  bool wow64 = !wider;
  ASSERT_EQ(world->systemInfo().isWow64Process(wow64), platform::kErrorSuccess);
  EXPECT_EQ(wow64, wider) << "processor architecture "
                          << machine.wProcessorArchitecture;
}

TEST_F(WindowsFactsContract, LocalTimeIsUtcInTheMachinesZone) {
  const SYSTEMTIME utc = Native(world->systemInfo().getSystemTime());
  const SYSTEMTIME local = Native(world->systemInfo().getLocalTime());
  SYSTEMTIME converted{};
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &utc, &converted));
  // Read one after the other, the two lie a moment apart; a zone's offset
  // is at least 15 minutes.
  EXPECT_LT(std::llabs(MsBetween(converted, local)), 60000LL)
      << "local time " << MsBetween(utc, local) / 60000 << " min from UTC, "
      << MsBetween(utc, converted) / 60000 << " min in the machine's zone";
}

TEST_F(WindowsFactsContract, FailedOpensGiveTheWalkItsErrors) {
  struct Case {
    std::uint32_t status;
    platform::Error error;
  };
  const Case cases[] = {
      {platform::kStatusDeletePending, platform::kErrorDeletePending},
      {platform::kStatusAccessDenied, platform::kErrorAccessDenied},
      {platform::kStatusCannotDelete, platform::kErrorAccessDenied},
      {platform::kStatusSharingViolation, platform::kErrorSharingViolation},
      {platform::kStatusObjectNameNotFound, platform::kErrorFileNotFound},
      {platform::kStatusObjectPathNotFound, platform::kErrorPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const auto status = static_cast<NTSTATUS>(c.status);
    EXPECT_EQ(
        platform::errorOfFailedOpen(c.status, RtlNtStatusToDosError(status)),
        c.error);
  }
  EXPECT_EQ(RtlNtStatusToDosError(
                static_cast<NTSTATUS>(platform::kStatusDeletePending)),
            static_cast<ULONG>(platform::kErrorAccessDenied));
}

}  // namespace
}  // namespace contract
