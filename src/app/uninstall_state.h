// The working record of one uninstall run, owned by the sequence: what
// each step returned, for the steps after it and the run's last lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/kept_for_next_run.h"
#include "app/pending_found.h"
#include "cleanup/install_directory.h"
#include "launch/outside_uninstaller.h"
#include "launch/wait_for_uninstaller.h"
#include "product/constants.h"
#include "registry/install_path.h"
#include "registry/registry_view.h"
#include "services/remove_services.h"

namespace app {

// The agent's install directory as the registry gave it.
struct InstallDirectoryRead {
  // Whether it was read, or why not; the registry views looked in, and
  // the one it was read from.
  registry::InstallPath read = registry::InstallPath::kUnknown;
  registry::Views views;
  registry::RegistryView view;
  // UTF-16 as stored; empty when the key or value is missing or the value
  // does not fit.
  char16_t path[product::kInstallPathCapacity] = {};
};

// What the cleanup of the install directory kept (nothing when it did not
// run), and the places the directory is known by (as written, and where
// it leads), where running programs are looked for; none when there is no
// directory to clean; and the deletions found pending at the next restart
// there once it ended (nothing when it did not run).
// The directory itself stays open from the cleanup to the launch step,
// where the outside uninstaller's log is looked for through its handle.
struct Cleaned {
  std::optional<cleanup::KeptCounts> kept;
  std::vector<std::u16string> places;
  std::optional<cleanup::InstallDirectory> directory;
  std::optional<PendingFound> pending;
};

struct UninstallState {
  // Which service deletions were accepted.
  services::DeletionsAccepted deletionsAccepted{};
  InstallDirectoryRead installDirectory;
  Cleaned cleaned;
  // How the outside uninstaller was started, and with "/Wait" how the wait
  // for it ended.
  launch::StartedAs uninstallerStart = launch::StartedAs::kNotStarted;
  // The one found running as the launch step began, if any.
  std::optional<launch::RunningUninstaller> uninstallerEarlier;
  std::optional<launch::WaitOutcome> uninstallerWait;
  // What the registry removal kept for the next run.
  KeptForNextRun keptForNextRun;
};

}  // namespace app
