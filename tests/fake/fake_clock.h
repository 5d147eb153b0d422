// Virtual time: it passes only when the program sleeps (or a fake call
// waits, or a test advances it).
#pragma once

#include <cstdint>

#include "fake/context.h"
#include "platform/clock.h"

namespace fake {

class FakeClock final : public platform::Clock {
 public:
  explicit FakeClock(Context& context) : context_(context) {}

  void sleep(std::uint32_t milliseconds) override;
  std::uint32_t tickCount() override;

  std::uint64_t now() const { return context_.now; }
  // Time passing outside any call, not logged.
  void advance(std::uint64_t milliseconds) { context_.now += milliseconds; }
  // The tick count at virtual time 0, to test the wrap at 2^32.
  void setTickCountAtStart(std::uint32_t ticks) { context_.tickBase = ticks; }

 private:
  Context& context_;
};

}  // namespace fake
