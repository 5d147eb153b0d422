// The Application event log on a fake machine: every source name is
// accepted, as Windows accepts one registered nowhere; each entry written
// is kept with its source, type, category, id and strings. A handle not
// open is refused (6).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fake/context.h"
#include "platform/event_log.h"

namespace fake {

struct EventRecord {
  std::u16string source;
  std::uint16_t type = 0;
  std::uint16_t category = 0;
  std::uint32_t eventId = 0;
  std::vector<std::u16string> strings;
};

class FakeEventLog final : public platform::EventLog {
 public:
  explicit FakeEventLog(Context& context) : context_(context) {}

  platform::Error registerEventSource(
      const char16_t* sourceName, platform::EventSourceHandle& source) override;
  platform::Error reportEvent(
      platform::EventSourceHandle source, std::uint16_t type,
      std::uint16_t category, std::uint32_t eventId,
      const std::vector<std::u16string>& strings) override;
  platform::Error deregisterEventSource(
      platform::EventSourceHandle source) override;

  // The entries written, in order.
  const std::vector<EventRecord>& entries() const { return entries_; }

 private:
  Context& context_;
  std::map<std::uintptr_t, std::u16string> sources_;  // open handles
  std::vector<EventRecord> entries_;
};

}  // namespace fake
