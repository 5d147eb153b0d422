// The whole uninstall, in the order it runs, once no other run holds the
// machine. Apart from the service phase's result, which is always true, no
// step's failure stops a later one: each passes over what it cannot do and
// the next step follows. Each step writes its own lines to the run report
// where it acts, and returns only what the run branches on.
#include "app/uninstall_app.h"

#include "app/remains.h"
#include "app/report_place.h"
#include "app/run_end.h"
#include "app/run_options.h"
#include "app/single_run.h"
#include "app/uninstall_state.h"
#include "app/usage.h"
#include "cleanup/install_directory.h"
#include "cleanup/open_install_directory.h"
#include "launch/build_uninstall_command.h"
#include "launch/launch_uninstaller.h"
#include "launch/wait_for_uninstaller.h"
#include "registry/install_path.h"
#include "registry/remove_product_registry.h"
#include "report/report.h"
#include "services/admin_window.h"
#include "services/programs_in_directory.h"
#include "services/remove_services.h"
#include "services/remove_services_dlg.h"

namespace {

// The Windows directory, or empty text when it does not fit its buffer. It
// is read wide, as every text on the way to the uninstaller's start: no
// code page stands between the system's path and the one started.
void ReadWindowsDirectory(platform::Files& files, app::UninstallState& state) {
  const std::uint32_t length = files.getWindowsDirectory(
      state.windowsDirectory, product::kWindowsDirectoryCapacity);
  if (length >= product::kWindowsDirectoryCapacity) {
    state.windowsDirectory[0] = u'\0';  // did not fit: nothing was written
  }
}

void CallSetupLibrary(platform::SetupLibrary& library, report::Report& report) {
  library.callEntry101();
  report.Line(std::string("Setup library ") + product::kSetupLibraryName +
              ": the product's own uninstall entry (ordinal " +
              std::to_string(product::kSetupLibraryEntryOrdinal) +
              ") called; it returned");
}

bool AnyAccepted(const services::DeletionsAccepted& accepted) {
  for (const bool deletion : accepted) {
    if (deletion) {
      return true;
    }
  }
  return false;
}

// The install path stays in the registry while the cleanup left anything
// in LOG, DRINFO or among the scratch files: the next run needs it to
// finish. What goes at the next restart does not count: after the restart
// nothing of the agent may be left.
bool KeepInstallPath(const app::UninstallState& state) {
  return state.installPathRead == registry::InstallPath::kRead && state.kept &&
         (state.kept->log != 0 || state.kept->drinfo != 0 ||
          state.kept->scratch != 0);
}

}  // namespace

bool CUninstallApp::InitInstance() {
  platform::Platform& platform = GetPlatform();
  // The command line, read once: nothing else looks at it.
  const app::RunOptions options =
      app::ParseCommandLine(platform.systemInfo.getCommandLine());
  if (options.usage) {
    app::ShowUsage(*this);
    m_nExitStatus = product::kUsageExitStatus;
    return false;  // asked for the usage text: nothing else is done
  }
  // The run report: its header now, each step's lines as it acts, its
  // closing lines at the end.
  report::Report report = report::StartReport(
      platform.newFiles, platform.systemInfo, platform.clock,
      {app::AskedReportPlace(platform, options.logPath), options.ignored});
  // One run at a time on the machine, held to the end of this one.
  const app::SingleRun singleRun(platform.synchronization, platform.clock,
                                 report);
  if (!singleRun.GoesOn()) {  // another run held it too long: touch nothing
    m_nExitStatus = app::EndRun(report, platform, options.standardExitCodes,
                                {app::Outcome::kHeldOff, app::HeldOffLine()});
    return false;
  }
  app::UninstallState state;
  ReadWindowsDirectory(platform.files, state);

  if (!RemoveServicesPhase(report, state.deletionsAccepted)) {
    return false;  // never happens: the phase always reports success
  }
  CallSetupLibrary(platform.setupLibrary, report);

  state.views = registry::ViewsToRead(platform.systemInfo);
  state.installPathRead = registry::ReadInstallPath(
      platform.registry, platform.systemInfo, report,
      {state.views, AnyAccepted(state.deletionsAccepted)}, state.installPath,
      state.installPathView);
  if (state.installPathRead == registry::InstallPath::kRead) {
    state.uninstaller = launch::BuildUninstallCommand(
        platform.desktop, state.windowsDirectory, state.installPath);
  }
  // Never a drive's or share's root, nor a path that is not absolute.
  if (const std::optional<cleanup::InstallDirectory> directory =
          cleanup::OpenInstallDirectory(
              {platform.files, platform.registry, platform.systemInfo}, report,
              state.installPath)) {
    state.kept = cleanup::CleanInstallDirectory(
        platform.files, platform.clock, report, *directory,
        {options.deleteAtRestart ? cleanup::InUse::kAtRestart
                                 : cleanup::InUse::kKept,
         &platform.systemInfo, &platform.registry});
    state.directoryPlaces = cleanup::ShownPlaces(*directory);
  }
  platform.clock.sleep(product::kPauseBeforeLaunchMs);
  // What still runs from the install directory as the outside uninstaller
  // starts, after the pause that let a closed window's program end.
  services::ProgramsLine(platform, report, state.directoryPlaces);
  if (!state.uninstaller.command) {  // the initial text "Path" is never run
    launch::NoCommandLine(report, state.uninstaller.reason);
  } else if (options.waitMinutes) {  // waited for after the last step
    state.waitingFor = launch::LaunchUninstallerToWaitFor(
        platform.processes, platform.clock, report, *state.uninstaller.command);
    state.uninstallerStarted = state.waitingFor.has_value();
  } else {
    state.uninstallerStarted = launch::LaunchUninstaller(
        platform.processes, report, *state.uninstaller.command);
  }
  state.installPathKept = KeepInstallPath(state);
  registry::RemoveProductRegistry(
      platform.registry, report,
      {state.views, state.installPathKept ? std::optional(state.installPathView)
                                          : std::nullopt});
  if (state.waitingFor) {  // what remains is read once it has ended
    state.uninstallerWait =
        launch::WaitForUninstaller(platform.processes, platform.clock, report,
                                   *state.waitingFor, *options.waitMinutes);
  }
  const app::Verdict verdict = app::RemainsLines(report, platform, state);
  // 1, what callers have always seen; or the engines' codes when asked.
  m_nExitStatus =
      app::EndRun(report, platform, options.standardExitCodes, verdict);
  return false;
}

bool CUninstallApp::RemoveServicesPhase(report::Report& report,
                                        services::DeletionsAccepted& accepted) {
  services::CloseAdminWindow(GetPlatform().desktop, GetPlatform().systemInfo,
                             report);

  CRemoveServicesDlg dialog(*this, report);
  m_pMainWnd = &dialog;
  dialog.DoModal();
  // The dialog's destruction clears the main window; a dialog that never
  // got a window must not be left behind as one either.
  if (m_pMainWnd == &dialog) {
    m_pMainWnd = nullptr;
  }
  dialog.WriteOutcome();
  // The services go whether or not the dialog could show them.
  accepted = dialog.ServicesRemoved() ? dialog.DeletionsAccepted()
                                      : services::RemoveServices(*this, report);
  return true;
}
