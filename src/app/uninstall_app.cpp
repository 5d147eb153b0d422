// The whole uninstall, in the order it runs, once no other run holds the
// machine. No step's failure stops a later one: each passes over what it
// cannot do and the next step follows. Each step writes its own lines to
// the run report where it acts, and returns only what the run branches on.
#include "app/uninstall_app.h"

#include "app/exit_status.h"
#include "app/kept_for_next_run.h"
#include "app/pending_found.h"
#include "app/remains.h"
#include "app/report_place.h"
#include "app/run_end.h"
#include "app/single_run.h"
#include "app/steps.h"
#include "app/uninstall_state.h"
#include "app/usage.h"
#include "launch/outside_uninstaller.h"
#include "report/report.h"
#include "services/admin_window.h"
#include "services/programs_in_directory.h"
#include "services/remove_services_dlg.h"

bool CUninstallApp::InitInstance() {
  // The command line, read once: nothing else looks at it.
  const app::RunOptions options =
      app::ParseCommandLine(GetPlatform().systemInfo.getCommandLine());
  // The one place the exit status is set: 1, what callers have always
  // seen, or the engines' codes when asked; by the run's outcome.
  m_nExitStatus =
      app::ExitStatusOf(Uninstall(options), options.standardExitCodes).status;
  return false;  // no message loop
}

app::Outcome CUninstallApp::Uninstall(const app::RunOptions& options) {
  platform::Platform& platform = GetPlatform();
  if (options.usage) {
    return app::ShowUsage(*this);  // the usage text: nothing else is done
  }
  // The run report: its header now, each step's lines as it acts, its
  // closing lines at the end.
  report::Report report = report::StartReport(
      platform.newFiles, platform.systemInfo, platform.clock,
      {app::AskedReportPlace(platform, options.logPath), options.ignored,
       options.commandLine});
  // One run at a time on the machine, held to the end of this one.
  const app::SingleRun singleRun(platform.synchronization, platform.clock,
                                 report);
  if (!singleRun.GoesOn()) {  // another run held it too long: touch nothing
    return app::EndRun(report, platform, options.standardExitCodes,
                       {app::Outcome::kHeldOff, app::HeldOffLine()});
  }
  const app::WindowsDirectory windows =
      app::ReadWindowsDirectory(platform.files);
  app::UninstallState state;
  // 1. and 2. The administration window is asked to close, then the
  // services are stopped and deleted.
  state.deletionsAccepted = RemoveServicesPhase(report);
  // 3. The setup library's own uninstall entry.
  app::CallSetupLibrary(platform.setupLibrary, report);
  // 4. The install directory, from the registry.
  state.installDirectory =
      app::FindInstallDirectory(platform, report, state.deletionsAccepted);
  // 5. Its LOG and DRINFO trees and scratch files.
  state.cleaned = app::CleanInstallDirectory(
      platform, report, state.installDirectory, options.deleteAtRestart);
  // 6. After the pause, the outside uninstaller: once at a time, and only
  // on its log.
  app::Launched launched = app::StartOutsideUninstaller(
      platform, report, windows, state.installDirectory, state.cleaned,
      options.waitMinutes);
  state.uninstallerStart = launched.start.as;
  state.uninstallerEarlier = launched.start.earlier;
  // 7. With "/Wait", the wait for it, so that its status counts in what
  // the next run needs.
  state.uninstallerWait = launch::WaitForOutsideUninstaller(
      platform.processes, platform.clock, report, launched.start);
  // 8. The registry, all but what the next run needs, decided from what
  // the run found, the programs running from the install directory read
  // anew.
  state.keptForNextRun = app::KeepForNextRun(
      {state.installDirectory.read, state.cleaned.kept, state.uninstallerStart,
       state.uninstallerWait, launched.programs,
       services::ProgramsSeenIn(platform, state.cleaned.places),
       app::PendingCount(state.cleaned.pending)});
  app::RemoveRegistry(platform, report, state.installDirectory,
                      state.keptForNextRun);
  // What remains, and the run's close.
  return app::EndRun(report, platform, options.standardExitCodes,
                     app::RemainsLines(report, platform, state));
}

services::DeletionsAccepted CUninstallApp::RemoveServicesPhase(
    report::Report& report) {
  services::CloseAdminWindow(GetPlatform().desktop, GetPlatform().systemInfo,
                             report);
  CRemoveServicesDlg dialog(*this, report);
  dialog.DoModalAsMainWindow();
  dialog.WriteOutcome();
  // The services go whether or not the dialog could show them.
  return dialog.ServicesRemoved() ? dialog.DeletionsAccepted()
                                  : services::RemoveServices(*this, report);
}
