// The record of every platform call a fake machine received, in order,
// shared by all its parts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace fake {

struct Call {
  std::string op;                 // the Windows function, e.g. "RegOpenKeyExA"
  std::vector<std::string> args;  // readable arguments, e.g. "HKLM\\SOFTWARE"
  platform::Error result = platform::kErrorSuccess;
  bool injected = false;  // the result came from a fault, not the machine
};

// "0xF003F": the form access masks, flags and handles take in the log.
std::string hex(std::uint64_t value);
// "RegOpenKeyExA(HKLM\\SOFTWARE, 0x20019) -> 0".
std::string render(const Call& call);

class CallLog {
 public:
  // Returns the index of the new entry; entries never move index.
  std::size_t append(Call call);
  Call& at(std::size_t index) { return calls_.at(index); }

  const std::vector<Call>& calls() const { return calls_; }
  std::vector<Call> calls(std::string_view op) const;
  std::size_t count(std::string_view op) const;
  // The operation names in call order.
  std::vector<std::string> ops() const;
  // One rendered call per line, numbered: for failure messages.
  std::string text() const;
  void clear() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
};

}  // namespace fake
