/*
 * Writes entries to the Windows event log. A source is registered first, its handle is used for
 * the reports, and it is deregistered at the end.
 */
#include <windows.h>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

Error Win32EventLog::registerEventSource(const char16_t* sourceName,
                                         EventSourceHandle& source) {
  // The null server name selects the local machine.
  HANDLE handle = RegisterEventSourceW(nullptr, Wide(sourceName));
  source = FromNative<EventSourceTag>(handle);
  return handle == nullptr ? GetLastError() : kErrorSuccess;
}

Error Win32EventLog::reportEvent(EventSourceHandle source, std::uint16_t type,
                                 std::uint16_t category, std::uint32_t eventId,
                                 const std::vector<std::u16string>& strings) {
  // Holds borrowed pointers into strings, in insertion order, which is the order of the message's
  // placeholders: the first text fills %1. They need to last only until ReportEventW returns.
  std::vector<LPCWSTR> texts;
  texts.reserve(strings.size());
  for (const std::u16string& text : strings) {
    texts.push_back(Wide(text.c_str()));
  }
  return LastErrorUnless(
      ReportEventW(ToNative<HANDLE>(source), type, category, eventId, nullptr,
                   static_cast<WORD>(texts.size()), 0, texts.data(), nullptr));
}

Error Win32EventLog::deregisterEventSource(EventSourceHandle source) {
  return LastErrorUnless(DeregisterEventSource(ToNative<HANDLE>(source)));
}

}  // namespace platform::win32
