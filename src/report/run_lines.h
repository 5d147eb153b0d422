// The report's lines for the steps of the run, one function per step, each
// written as soon as its step has ended. Each says what the step touched
// and how it ended, with the error and its system text where a call
// failed. Text read from the system in the ANSI code page (window titles,
// paths, value names) is converted to the report's UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "cleanup/removal_tally.h"
#include "launch/uninstall_command.h"
#include "platform/types.h"
#include "product/service_table.h"
#include "registry/install_path.h"
#include "registry/remove_product_registry.h"
#include "report/report.h"
#include "services/admin_window.h"
#include "services/remove_service.h"
#include "services/remove_services_dlg.h"

namespace report {

// "stopped", "stop pending", "running", ...; "state N" for another number.
std::string ServiceStateName(std::uint32_t state);

// "Administration window "<title>": asked to close; answered", or none
// open, not answered within the bound, failed, or no title to look for.
void AdminWindowLine(Report& report, const services::AdminWindowClose& close);
// Whether the progress dialog showed and removed the services, or could
// not be created (or ended early) and they are removed without it.
void ProgressDialogLine(Report& report,
                        const services::ProgressDialogRun& dialog);
// "Service "<name>": removing", before the service is touched.
void ServiceStartLine(Report& report, const product::ServiceEntry& row);
// The service's removal: what did not open, its state before, the stop
// request and its reply, the status reads of the wait (a bounded list),
// how the wait ended, the deletion and whether the message box showed.
void ServiceLines(Report& report, const product::ServiceEntry& row,
                  const services::ServiceRemoval& removal);
// "Setup library VANDREL.dll: entry 101 called".
void SetupLibraryLine(Report& report);
// The install directory read, or why there is none.
void InstallPathLine(Report& report, const registry::InstallPathRead& read,
                     const char* installPath);
// Why the install directory's cleanup was skipped.
void InstallDirectorySkippedLine(Report& report, const char* installPath);
// The cleanup of the install directory (its long-path form): for each of
// LOG, DRINFO and the scratch files, the files and directories deleted and
// kept, and the first kept paths with the reason each stayed.
void InstallDirectoryCleanupLines(Report& report,
                                  const std::u16string& directory,
                                  const cleanup::InstallDirectoryCleanup& done);
// The outside uninstaller's command line and whether it started
// (launchError, when there was a command), or why there was none.
void LaunchLine(Report& report, const launch::CommandBuild& build,
                platform::Error launchError);
// Each key and value the registry removal asks to go: deleted, not
// present, or kept and why.
void RegistryLines(Report& report, const registry::RegistryRemoval& removal);

}  // namespace report
