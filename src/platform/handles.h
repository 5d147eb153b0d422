// RAII owners, one per handle kind. Each closes its handle through the
// platform when it goes out of scope; reset() closes it earlier where the
// moment of release is itself behaviour. Declared in the order of
// acquisition, owners release in reverse order by construction.
#pragma once

#include <utility>

#include "platform/files.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace platform {

template <typename Api, typename HandleType, auto CloseFunction,
          HandleType Invalid>
class UniqueHandle {
 public:
  explicit UniqueHandle(Api& api) : api_(api) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { reset(); }

  // The slot an opening call writes the new handle into.
  HandleType& receive() {
    reset();
    return handle_;
  }
  HandleType get() const { return handle_; }
  bool valid() const { return !(handle_ == Invalid); }

  void reset() {
    if (valid()) {
      (api_.*CloseFunction)(std::exchange(handle_, Invalid));
    }
  }

 private:
  Api& api_;
  HandleType handle_ = Invalid;
};

using ScManagerOwner =
    UniqueHandle<Services, ScManagerHandle,
                 static_cast<Error (Services::*)(ScManagerHandle)>(
                     &Services::closeServiceHandle),
                 ScManagerHandle{}>;
using ServiceOwner =
    UniqueHandle<Services, ServiceHandle,
                 static_cast<Error (Services::*)(ServiceHandle)>(
                     &Services::closeServiceHandle),
                 ServiceHandle{}>;
using KeyOwner =
    UniqueHandle<Registry, KeyHandle, &Registry::regCloseKey, KeyHandle{}>;
using FindOwner =
    UniqueHandle<Files, FindHandle, &Files::findClose, kInvalidFindHandle>;
using KernelOwner = UniqueHandle<Processes, KernelHandle,
                                 &Processes::closeHandle, KernelHandle{}>;

}  // namespace platform
