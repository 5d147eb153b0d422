// Named mutexes, which keep runs on one machine apart: a security
// descriptor built from its string form, the mutex created (or opened when
// its name exists), waited for, released and closed.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

struct MutexTag {};
struct SecurityDescriptorTag {};
using MutexHandle = Handle<MutexTag>;
// A self-relative security descriptor the system allocated (LocalAlloc).
using SecurityDescriptorHandle = Handle<SecurityDescriptorTag>;

// SECURITY_ATTRIBUTES; nLength is the platform's own.
struct SecurityAttributes {
  SecurityDescriptorHandle securityDescriptor;  // none: the default one
  bool inheritHandle = false;
};

inline constexpr std::uint32_t kSddlRevision1 = 1;
// Access rights of a mutex.
inline constexpr std::uint32_t kMutexModifyState = 0x0001;
inline constexpr std::uint32_t kMutexAllAccess = 0x001F0001;
// CreateMutexExW's flag that makes the caller its owner at once.
inline constexpr std::uint32_t kCreateMutexInitialOwner = 0x1;
// WaitForSingleObject's results.
inline constexpr std::uint32_t kWaitObject0 = 0x0;
inline constexpr std::uint32_t kWaitAbandoned = 0x80;
inline constexpr std::uint32_t kWaitTimeout = 0x102;
inline constexpr std::uint32_t kWaitFailed = 0xFFFFFFFF;
inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

class Synchronization {
 public:
  virtual ~Synchronization() = default;

  // ConvertStringSecurityDescriptorToSecurityDescriptorW, without the
  // size: on success descriptor is freed with localFree.
  virtual Error convertStringSecurityDescriptorToSecurityDescriptor(
      const char16_t* sddl, std::uint32_t revision,
      SecurityDescriptorHandle& descriptor) = 0;
  // LocalFree of a descriptor the conversion made.
  virtual Error localFree(SecurityDescriptorHandle descriptor) = 0;
  // CreateMutexExW; attributes may be null. When a mutex of that name
  // already exists it is opened: the result is then kErrorAlreadyExists
  // and mutex is set all the same (the attributes and the initial-owner
  // flag are not applied). On any other error mutex stays none.
  virtual Error createMutexEx(const SecurityAttributes* attributes,
                              const char16_t* name, std::uint32_t flags,
                              std::uint32_t desiredAccess,
                              MutexHandle& mutex) = 0;
  // WaitForSingleObject: waitResult is kWaitObject0, kWaitAbandoned or
  // kWaitTimeout, and the result 0; or kWaitFailed and the error.
  virtual Error waitForSingleObject(MutexHandle mutex,
                                    std::uint32_t milliseconds,
                                    std::uint32_t& waitResult) = 0;
  // ReleaseMutex: kErrorNotOwner when the caller does not own it.
  virtual Error releaseMutex(MutexHandle mutex) = 0;
  // CloseHandle of a mutex; closing does not release it.
  virtual Error closeHandle(MutexHandle mutex) = 0;
};

}  // namespace platform
