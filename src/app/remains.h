// The run's last step: what of the agent remains, read for the report only
// with the least access each read needs, so it changes nothing, and one
// line a deployment rule can match.
#pragma once

#include "app/outcome.h"
#include "app/uninstall_state.h"
#include "platform/platform.h"
#include "report/report.h"

namespace app {

// Writes
//   Remains: service no, registry tree no, product entry no, LOG 0 kept,
//     DRINFO 0 kept, scratch files 0 kept, administration window closed,
//     outside uninstaller started, programs running from the install
//     directory none
// (after the scratch files, "deletions pending at the next restart N"
// where any is pending in the install directory, or "unknown (...)")
// each part "yes" (with the service's state), "marked for deletion (its
// state)", "not cleaned", "open", "cannot be seen from here (why)", "not
// started", the programs that run there, or "unknown (error N: <text>)" as
// it is, then the Result line (ResultLine): a service marked for deletion
// goes at the restart, and so do the deletions pending there; everything
// else that remains or is unknown makes the run incomplete (the install
// path kept for the run after the restart alone does not). Where anything
// of the install directory is left to the restart, a line before them
// says to restart before reinstalling to the same path. The service is asked of
// the service manager (opened to connect, the service to query its status), the
// agent's registry tree is opened for reading in each view, the product entry's
// value is queried, the window is looked for (and, when not found, whether this
// desktop is one a user sees) and the process list is read. All is read
// whether or not the report is active: the exit status and the event log
// entry depend on it. Returns the verdict: kNothingInstalled for a
// complete run that found no agent.
[[nodiscard]] Verdict RemainsLines(report::Report& report,
                                   platform::Platform& platform,
                                   const UninstallState& state);

}  // namespace app
