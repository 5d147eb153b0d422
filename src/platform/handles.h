// The owners of the platform port's handles, one alias per kind. Each
// closes its handle through the platform area that opened it. Declared in
// the order of acquisition, owners release in reverse order; where the
// moment of release is itself behaviour, the code says so with reset().
#pragma once

#include "platform/event_log.h"
#include "platform/files.h"
#include "platform/new_files.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/synchronization.h"
#include "platform/unique_handle.h"

namespace platform {

// Closes a handle of type H through Api::*Close; Invalid means "none".
template <typename Api, typename H, Error (Api::*Close)(H), H Invalid>
struct PortHandleTraits {
  using Type = H;
  Api* api = nullptr;

  static constexpr Type invalid() { return Invalid; }
  static bool valid(Type handle) { return !(handle == Invalid); }
  void close(Type handle) const { (api->*Close)(handle); }
};

// An owner bound to the platform area that opens and closes its handles.
template <typename Traits, typename Api>
class PortOwner : public UniqueHandle<Traits> {
 public:
  explicit PortOwner(Api& api) : UniqueHandle<Traits>(Traits{&api}) {}
  PortOwner(Api& api, typename Traits::Type adopted)
      : UniqueHandle<Traits>(Traits{&api}, adopted) {}
};

using ScManagerOwner = PortOwner<
    PortHandleTraits<Services, ScManagerHandle, &Services::closeServiceHandle,
                     ScManagerHandle{}>,
    Services>;
using ServiceOwner =
    PortOwner<PortHandleTraits<Services, ServiceHandle,
                               &Services::closeServiceHandle, ServiceHandle{}>,
              Services>;
using KeyOwner = PortOwner<
    PortHandleTraits<Registry, KeyHandle, &Registry::regCloseKey, KeyHandle{}>,
    Registry>;
using EntryOwner =
    PortOwner<PortHandleTraits<Files, EntryHandle, &Files::closeHandle,
                               kInvalidEntryHandle>,
              Files>;
using KernelOwner =
    PortOwner<PortHandleTraits<Processes, KernelHandle, &Processes::closeHandle,
                               KernelHandle{}>,
              Processes>;
using FileOwner =
    PortOwner<PortHandleTraits<NewFiles, FileHandle, &NewFiles::closeHandle,
                               kInvalidFileHandle>,
              NewFiles>;
using MutexOwner =
    PortOwner<PortHandleTraits<Synchronization, MutexHandle,
                               &Synchronization::closeHandle, MutexHandle{}>,
              Synchronization>;
using SecurityDescriptorOwner = PortOwner<
    PortHandleTraits<Synchronization, SecurityDescriptorHandle,
                     &Synchronization::localFree, SecurityDescriptorHandle{}>,
    Synchronization>;

using EventSourceOwner = PortOwner<
    PortHandleTraits<EventLog, EventSourceHandle,
                     &EventLog::deregisterEventSource, EventSourceHandle{}>,
    EventLog>;

}  // namespace platform
