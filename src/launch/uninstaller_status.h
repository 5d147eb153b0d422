// The outside uninstaller's exit status, judged as the deployment engines
// judge an uninstaller's (with "/Wait", where the run reads it).
#pragma once

#include <cstdint>

#include "product/constants.h"

namespace launch {

enum class Judged {
  kDone,           // 0
  kRestartNeeded,  // 3010, or 1641: a restart is needed, or was started
  kFailed,         // anything else
};

[[nodiscard]] constexpr Judged JudgeStatus(std::uint32_t status) {
  if (status == product::kUninstallerDone) {
    return Judged::kDone;
  }
  if (status == product::kUninstallerRestartNeeded ||
      status == product::kUninstallerRestartStarted) {
    return Judged::kRestartNeeded;
  }
  return Judged::kFailed;
}

}  // namespace launch
