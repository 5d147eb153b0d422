/*
 * Keeps an event log in memory. Registering opens a handle in the context's shared handle table
 * and maps it to the source name; reporting finds the name by that handle and appends a record;
 * deregistering closes the handle and drops the mapping. Records stay readable after that, since
 * they hold the name itself.
 */
#include "fake/fake_event_log.h"

#include "fake/wide_text.h"

namespace fake {

platform::Error FakeEventLog::registerEventSource(
    const char16_t* sourceName, platform::EventSourceHandle& source) {
  // A string cannot be built from null, so an empty one stands in until the body refuses the call.
  const std::u16string name = sourceName == nullptr ? u"" : sourceName;
  Invocation call(context_, "RegisterEventSourceW",
                  {"(null)", sourceName == nullptr ? "(null)" : narrow(name)});
  source = {};
  return call.complete([&] {
    if (sourceName == nullptr) {
      return platform::kErrorInvalidParameter;
    }
    source.value = context_.handles.open(HandleKind::EventSource);
    sources_[source.value] = name;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeEventLog::reportEvent(
    platform::EventSourceHandle source, std::uint16_t type,
    std::uint16_t category, std::uint32_t eventId,
    const std::vector<std::u16string>& strings) {
  std::vector<std::string> args = {hex(source.value), hex(type),
                                   std::to_string(category),
                                   std::to_string(eventId)};
  // The strings follow the four fixed arguments, so two strings make six.
  for (const std::u16string& text : strings) {
    args.push_back(narrow(text));
  }
  Invocation call(context_, "ReportEventW", std::move(args));
  return call.complete([&] {
    const auto found = sources_.find(source.value);
    if (found == sources_.end()) {
      return platform::kErrorInvalidHandle;
    }
    entries_.push_back({found->second, type, category, eventId, strings});
    return platform::kErrorSuccess;
  });
}

platform::Error FakeEventLog::deregisterEventSource(
    platform::EventSourceHandle source) {
  Invocation call(context_, "DeregisterEventSource", {hex(source.value)});
  return call.complete([&] {
    // The mapping goes only once the handle table accepts the close.
    if (!context_.handles.close(HandleKind::EventSource, source.value)) {
      return platform::kErrorInvalidHandle;
    }
    sources_.erase(source.value);
    return platform::kErrorSuccess;
  });
}

}  // namespace fake
