// Blocking sleeps and the millisecond tick count.
#pragma once

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;

  virtual void sleep(std::uint32_t milliseconds) = 0;
  // GetTickCount: milliseconds since start-up, wrapping at 2^32.
  virtual std::uint32_t tickCount() = 0;
};

}  // namespace platform
