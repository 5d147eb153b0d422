// The Windows error of a failed native open, from its NTSTATUS.
#pragma once

#include <cstdint>

#include "platform/types.h"

namespace platform {

// NTSTATUS values the walk's opens tell apart (the top bit set: failures).
inline constexpr std::uint32_t kStatusAccessDenied = 0xC0000022;
inline constexpr std::uint32_t kStatusObjectNameNotFound = 0xC0000034;
inline constexpr std::uint32_t kStatusObjectPathNotFound = 0xC000003A;
inline constexpr std::uint32_t kStatusSharingViolation = 0xC0000043;
inline constexpr std::uint32_t kStatusDeletePending = 0xC0000056;
inline constexpr std::uint32_t kStatusCannotDelete = 0xC0000121;

// The error a failed NtCreateFile gives its caller. An entry whose deletion
// is already under way keeps an error of its own: Windows maps its status
// to 5, as it does a refusal, yet the walk counts it as going, not as kept.
// Every other status takes the system's own mapping, systemError (what
// RtlNtStatusToDosError gives for it).
constexpr Error errorOfFailedOpen(std::uint32_t status, Error systemError) {
  return status == kStatusDeletePending ? kErrorDeletePending : systemError;
}

}  // namespace platform
