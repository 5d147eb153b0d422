// The uninstall sequence, run once from the application's start-up hook.
// Apart from the service phase's result no step's failure stops a later one.
#include "app/install_path.h"
#include "app/uninstall_app.h"
#include "app/uninstall_state.h"
#include "cleanup/install_directory.h"
#include "cleanup/install_directory_to_clean.h"
#include "launch/build_uninstall_command.h"
#include "launch/launch_uninstaller.h"
#include "registry/remove_product_registry.h"

bool CUninstallApp::InitInstance() {
  platform::Platform& platform = GetPlatform();
  app::UninstallState state;
  const std::uint32_t length = platform.files.getWindowsDirectory(
      state.windowsDirectory, sizeof state.windowsDirectory);
  if (length >= sizeof state.windowsDirectory) {
    state.windowsDirectory[0] = '\0';  // did not fit: nothing was written
  }

  if (!RemoveServicesPhase()) {
    return false;
  }
  platform.setupLibrary.callEntry101();

  if (app::ReadInstallPath(platform.registry, state)) {
    launch::BuildUninstallCommand(platform.desktop, state);
  }
  if (const auto directory =
          cleanup::InstallDirectoryToClean(platform.files, state.installPath)) {
    cleanup::CleanInstallDirectory(platform.files, *directory);
  }
  platform.clock.sleep(product::kPauseBeforeLaunchMs);
  if (state.commandLineBuilt) {
    launch::LaunchUninstaller(platform.processes, state);
  }
  registry::RemoveProductRegistry(platform.registry, state);
  return false;
}
