// The whole uninstall, in the order it runs. Apart from the service phase's
// result, which is always true, no step's failure stops a later one: each
// passes over what it cannot do and the next step follows. Each step
// returns what it decided, and its line goes to the run report as it ends.
#include "app/uninstall_app.h"

#include "app/uninstall_state.h"
#include "cleanup/install_directory.h"
#include "cleanup/install_directory_to_clean.h"
#include "launch/build_uninstall_command.h"
#include "launch/launch_uninstaller.h"
#include "registry/install_path.h"
#include "registry/remove_product_registry.h"
#include "report/remains.h"
#include "report/report.h"
#include "report/run_lines.h"
#include "services/admin_window.h"
#include "services/remove_services.h"
#include "services/remove_services_dlg.h"

namespace {

// The Windows directory, or empty text when it does not fit its buffer.
void ReadWindowsDirectory(platform::Files& files, app::UninstallState& state) {
  const std::uint32_t length = files.getWindowsDirectory(
      state.windowsDirectory, sizeof state.windowsDirectory);
  if (length >= sizeof state.windowsDirectory) {
    state.windowsDirectory[0] = '\0';  // did not fit: nothing was written
  }
}

}  // namespace

bool CUninstallApp::InitInstance() {
  platform::Platform& platform = GetPlatform();
  // The run report: its header now, a line as each step ends, its closing
  // line at the end.
  report::Report report =
      report::StartReport(platform.newFiles, platform.systemInfo);
  app::UninstallState state;
  ReadWindowsDirectory(platform.files, state);

  if (!RemoveServicesPhase(report)) {
    return false;  // never happens: the phase always reports success
  }
  platform.setupLibrary.callEntry101();
  report::SetupLibraryLine(report);

  const registry::InstallPathRead path =
      registry::ReadInstallPath(platform.registry, state.installPath);
  report::InstallPathLine(report, path, state.installPath);
  if (path.read()) {
    state.uninstaller = launch::BuildUninstallCommand(
        platform.desktop, state.windowsDirectory, state.installPath);
  }
  // Never a drive's or share's root, nor a path that is not absolute.
  const std::optional<std::u16string> directory =
      cleanup::InstallDirectoryToClean(platform.systemInfo, platform.files,
                                       state.installPath);
  if (directory) {
    report::InstallDirectoryCleanupLines(
        report, *directory,
        cleanup::CleanInstallDirectory(platform.files, *directory));
  } else {
    report::InstallDirectorySkippedLine(report, state.installPath);
  }
  platform.clock.sleep(product::kPauseBeforeLaunchMs);
  platform::Error launched = platform::kErrorSuccess;
  if (state.uninstaller.command) {  // the initial text "Path" is never run
    launched = launch::LaunchUninstaller(platform.processes,
                                         *state.uninstaller.command);
  }
  report::LaunchLine(report, state.uninstaller, launched);
  report::RegistryLines(report,
                        registry::RemoveProductRegistry(platform.registry));
  report::RemainsLine(report, platform.services, platform.registry);
  report::FinishReport(report, platform.systemInfo);

  // Every completed run ends with status 1: what callers have always seen.
  m_nExitStatus = product::kCompletedRunExitStatus;
  return false;
}

bool CUninstallApp::RemoveServicesPhase(report::Report& report) {
  report::AdminWindowLine(report,
                          services::CloseAdminWindow(GetPlatform().desktop));

  // Each service is named in the report before it is touched, and its
  // removal written as soon as it ends.
  const services::RemovalWatch watch{
      [&report](const product::ServiceEntry& row) {
        report::ServiceStartLine(report, row);
      },
      [&report](const product::ServiceEntry& row,
                const services::ServiceRemoval& removal) {
        report::ServiceLines(report, row, removal);
      }};
  CRemoveServicesDlg dialog(*this, watch);
  m_pMainWnd = &dialog;
  dialog.DoModal();
  // The dialog's destruction clears the main window; a dialog that never
  // got a window must not be left behind as one either.
  if (m_pMainWnd == &dialog) {
    m_pMainWnd = nullptr;
  }
  const services::ProgressDialogRun shown = dialog.Outcome();
  report::ProgressDialogLine(report, shown);
  // The services go whether or not the dialog could show them.
  if (!shown.removedServices) {
    services::RemoveServices(*this, watch);
  }
  return true;
}
