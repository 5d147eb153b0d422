// The Application event log: an entry written under a source name, which
// needs no registration (the entry then carries its strings and no message
// text), then the source's handle let go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

struct EventSourceTag {};
using EventSourceHandle = Handle<EventSourceTag>;

// ReportEventW's entry types.
inline constexpr std::uint16_t kEventlogErrorType = 0x0001;
inline constexpr std::uint16_t kEventlogWarningType = 0x0002;
inline constexpr std::uint16_t kEventlogInformationType = 0x0004;

class EventLog {
 public:
  virtual ~EventLog() = default;

  // RegisterEventSourceW on the local machine (no server name): on failure
  // source stays none.
  virtual Error registerEventSource(const char16_t* sourceName,
                                    EventSourceHandle& source) = 0;
  // ReportEventW with no user and no binary data: one entry of the type,
  // category and id, carrying the strings.
  virtual Error reportEvent(EventSourceHandle source, std::uint16_t type,
                            std::uint16_t category, std::uint32_t eventId,
                            const std::vector<std::u16string>& strings) = 0;
  // DeregisterEventSource.
  virtual Error deregisterEventSource(EventSourceHandle source) = 0;
};

}  // namespace platform
