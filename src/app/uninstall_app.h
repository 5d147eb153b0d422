// The uninstaller's application object: its start-up hook runs the whole
// uninstall and returns false, so no main message loop runs.
#pragma once

#include "app/outcome.h"
#include "app/run_options.h"
#include "frame/app.h"
#include "report/report.h"
#include "services/remove_services.h"

class CUninstallApp : public frame::CWinApp {
 public:
  // Reads the command line, runs the uninstall (or answers the usage
  // request) and sets the exit status from its outcome.
  bool InitInstance() override;
  // The run as the options ask it, from the usage request or the report's
  // start to the report's close: its outcome.
  [[nodiscard]] app::Outcome Uninstall(const app::RunOptions& options);
  // Closes the administration window, then removes the services under the
  // self-closing progress dialog, or without it when it cannot be shown.
  // Each of its steps is written to the report; returns which service
  // deletions were accepted.
  [[nodiscard]] services::DeletionsAccepted RemoveServicesPhase(
      report::Report& report);
};

// The one application object, defined beside the entry point.
extern CUninstallApp theApp;
