// The uninstaller's application object: its start-up hook runs the whole
// uninstall and returns false, so no main message loop runs.
#pragma once

#include "frame/app.h"
#include "report/report.h"
#include "services/remove_services.h"

class CUninstallApp : public frame::CWinApp {
 public:
  bool InitInstance() override;
  // Closes the administration window, then removes the services under the
  // self-closing progress dialog, or without it when it cannot be shown.
  // Always reports success. Each of its steps is written to the report;
  // accepted tells which service deletions were accepted.
  bool RemoveServicesPhase(report::Report& report,
                           services::DeletionsAccepted& accepted);
};

// The one application object, defined beside the entry point.
extern CUninstallApp theApp;
