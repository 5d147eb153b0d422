#include "fake/fake_clock.h"

#include <string>

namespace fake {

void FakeClock::sleep(std::uint32_t milliseconds) {
  Invocation call(context_, "Sleep", {std::to_string(milliseconds)}, false);
  const std::uint64_t stalled = stall_ ? stall_(context_.now) : 0;
  context_.now += milliseconds + stalled;
}

std::uint32_t FakeClock::tickCount() {
  Invocation call(context_, "GetTickCount", {}, false);
  return static_cast<std::uint32_t>(context_.tickBase + context_.now);
}

}  // namespace fake
