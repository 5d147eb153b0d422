/*
 * Calls go into one vector and are addressed by index, so an entry's result can still be filled in
 * after later calls have been logged. The queries copy entries or names out, and the text forms
 * are built by rendering one entry at a time.
 */
#include "fake/call_log.h"

#include <cstdio>

#include "fake/operations.h"

namespace fake {

std::string hex(std::uint64_t value) {
  // Sixteen hex digits, the prefix and the terminator take 19 bytes, so a 64-bit value is never
  // cut short.
  char text[24];
  (void)std::snprintf(text, sizeof text, "0x%llX",
                      static_cast<unsigned long long>(value));
  return text;
}

std::string render(const Call& call) {
  std::string text = call.op + "(";
  for (std::size_t i = 0; i < call.args.size(); ++i) {
    text += (i == 0 ? "" : ", ") + call.args[i];
  }
  text += ") -> " + std::to_string(call.result);
  return call.injected ? text + " [injected]" : text;
}

std::size_t CallLog::append(Call call) {
  calls_.push_back(std::move(call));
  return calls_.size() - 1;
}

std::vector<Call> CallLog::calls(std::string_view op) const {
  RequireKnownOperation(op);
  std::vector<Call> matching;
  for (const Call& call : calls_) {
    if (call.op == op) {
      matching.push_back(call);
    }
  }
  return matching;
}

std::size_t CallLog::count(std::string_view op) const {
  return calls(op).size();
}

std::vector<std::string> CallLog::ops() const {
  std::vector<std::string> names;
  names.reserve(calls_.size());
  for (const Call& call : calls_) {
    names.push_back(call.op);
  }
  return names;
}

std::string CallLog::text() const {
  std::string text;
  for (std::size_t i = 0; i < calls_.size(); ++i) {
    text += "#" + std::to_string(i) + " " + render(calls_[i]) + "\n";
  }
  return text;
}

}  // namespace fake
