// Virtual time: it passes only when the program sleeps (or a fake call
// waits, or a test advances it).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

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
  // A stalled machine: a sleep asked at virtual time t lasts stall(t) ms
  // longer than asked (the log still shows what was asked).
  void setStall(std::function<std::uint64_t(std::uint64_t)> stall) {
    stall_ = std::move(stall);
  }

 private:
  Context& context_;
  std::function<std::uint64_t(std::uint64_t)> stall_;
};

}  // namespace fake
