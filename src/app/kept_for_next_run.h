// What the run keeps for the next run, decided in one place from
// everything the run found to remain before the registry is removed.
#pragma once

#include <optional>

#include "cleanup/install_directory.h"
#include "launch/outside_uninstaller.h"
#include "registry/install_path.h"

namespace app {

// What the run found to remain when the registry's removal is next: the
// install directory's read, what the cleanup kept (nothing when it did
// not run), and how the outside uninstaller was started.
struct FoundToRemain {
  registry::InstallPath installPathRead = registry::InstallPath::kUnknown;
  std::optional<cleanup::KeptCounts> cleanupKept;
  launch::StartedAs uninstaller = launch::StartedAs::kNotStarted;
};

// What stays for the next run.
struct KeptForNextRun {
  // The install path in the registry, which the next run needs to find
  // and finish the install directory.
  bool installPath = false;
};

// The install path stays while the cleanup left anything in LOG, DRINFO
// or among the scratch files: the next run needs it to finish. What goes
// at the next restart does not count: after the restart nothing of the
// agent may be left.
[[nodiscard]] KeptForNextRun KeepForNextRun(const FoundToRemain& found);

}  // namespace app
