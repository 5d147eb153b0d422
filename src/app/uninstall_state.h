// The working record of one uninstall run, owned by the sequence.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cleanup/install_directory.h"
#include "launch/uninstall_command.h"
#include "launch/wait_for_uninstaller.h"
#include "product/constants.h"
#include "registry/install_path.h"
#include "registry/registry_view.h"
#include "services/remove_services.h"

namespace app {

struct UninstallState {
  // Where the outside uninstaller lives; empty when it did not fit.
  char16_t windowsDirectory[product::kWindowsDirectoryCapacity] = {};
  // The agent's install directory as read from the registry, UTF-16 as
  // stored; empty when the key or value is missing or the value does not
  // fit.
  char16_t installPath[product::kInstallPathCapacity] = {};
  // Whether the install directory was read, or why not; the registry views
  // looked in, and the one it was read from.
  registry::InstallPath installPathRead = registry::InstallPath::kUnknown;
  registry::Views views;
  registry::RegistryView installPathView;
  // The outside uninstaller's command once built, or why there is none.
  launch::CommandBuild uninstaller;

  // For the run's last lines: which service deletions were accepted, what
  // the cleanup kept (nothing when it did not run), whether the outside
  // uninstaller started.
  services::DeletionsAccepted deletionsAccepted{};
  std::optional<cleanup::KeptCounts> kept;
  // The places the install directory the run cleans is known by (as
  // written, and where it leads), where running programs are looked for;
  // none when there is no directory to clean.
  std::vector<std::u16string> directoryPlaces;
  bool uninstallerStarted = false;
  // With "/Wait": the uninstaller started to be waited for, and how the
  // wait ended.
  std::optional<launch::Started> waitingFor;
  std::optional<launch::WaitOutcome> uninstallerWait;
  // Whether the registry removal kept the install path for the next run.
  bool installPathKept = false;
};

}  // namespace app
