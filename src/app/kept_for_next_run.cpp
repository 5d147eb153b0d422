#include "app/kept_for_next_run.h"

namespace app {

KeptForNextRun KeepForNextRun(const FoundToRemain& found) {
  const std::optional<cleanup::KeptCounts>& kept = found.cleanupKept;
  return {found.installPathRead == registry::InstallPath::kRead && kept &&
          (kept->log != 0 || kept->drinfo != 0 || kept->scratch != 0)};
}

}  // namespace app
