// The times the report's lines start with count from the run's own start,
// whatever the machine's tick count stood at then: a machine up for weeks,
// or one whose tick count passes 2^32 during the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support.h"

namespace {

// The "+S.mmm" each timed line of the report starts with, as milliseconds,
// in order; the header's lines carry none.
std::vector<std::uint64_t> LineTimes(fake::Machine& machine) {
  std::string content =
      machine.newFiles().content(test::kReportPath).value_or("");
  std::vector<std::uint64_t> times;
  std::size_t lineNumber = 0;
  for (std::size_t at = 0, end;
       (end = content.find("\r\n", at)) != std::string::npos; at = end + 2) {
    if (lineNumber++ < test::kHeaderLines) {
      continue;
    }
    const std::string line = content.substr(at, end - at);
    const std::size_t dot = line.find('.');
    EXPECT_EQ(line[0], '+') << line;
    EXPECT_NE(dot, std::string::npos) << line;
    if (line[0] != '+' || dot == std::string::npos) {
      return {};
    }
    times.push_back(std::stoull(line.substr(1, dot - 1)) * 1000 +
                    std::stoull(line.substr(dot + 1, 3)));
  }
  return times;
}

TEST(ReportTimes, LinesAreTimedFromTheRunsStartNotTheMachines) {
  constexpr std::uint32_t kFiveDaysMs = 5u * 24 * 3600 * 1000;
  for (const std::uint32_t ticksAtStart : {kFiveDaysMs, 0xFFFFF800u}) {
    SCOPED_TRACE(ticksAtStart);
    auto machine = test::AgentMachine();
    machine->clock().setTickCountAtStart(ticksAtStart);
    EXPECT_EQ(test::RunProgram(*machine), 1);
    const std::vector<std::uint64_t> times = LineTimes(*machine);
    ASSERT_GT(times.size(), 2u);
    // The first step's line comes at once, the last when the run ends: the
    // whole run is its 2 s pause and the service's 300 ms stop, on the
    // fake's virtual clock, which only the run moves.
    EXPECT_EQ(times.front(), 0u);
    EXPECT_EQ(times.back(), machine->clock().now());
    EXPECT_GE(times.back(), 2300u);
    EXPECT_LT(times.back(), 10000u);
    for (std::size_t i = 1; i < times.size(); ++i) {
      EXPECT_LE(times[i - 1], times[i]) << "line " << i;
    }
  }
}

}  // namespace
