// Whether anyone can answer a message box the process shows: only on an
// interactive desktop, outside session 0 (the services' own since Windows
// Vista) and in a window station whose windows are seen (WSF_VISIBLE). A
// program a deployment tool runs as the local system account has neither,
// and a box there would wait for an OK no one can give.
#pragma once

#include <string>

#include "platform/desktop.h"
#include "platform/system_info.h"
#include "platform/types.h"
#include "report/report.h"

namespace services {

enum class Answerer {
  kSomeone,           // an interactive session, a visible window station
  kSessionZero,       // the services' session
  kStationInvisible,  // a window station without WSF_VISIBLE
  kSessionUnknown,    // the session could not be read
  kStationUnknown,    // the window station or its flags could not be read
};

struct InteractiveDesktop {
  Answerer answerer = Answerer::kSomeone;
  platform::Error error = platform::kErrorSuccess;  // of the failed query
  bool SomeoneCanAnswer() const { return answerer == Answerer::kSomeone; }
};

// Reads the process's session (ProcessIdToSessionId of GetCurrentProcessId)
// and, outside session 0, its window station's flags (UOI_FLAGS). A query
// that fails counts as no one there: a box no one can answer holds the run
// for good, while a box not shown loses only a notice the report carries.
InteractiveDesktop ReadInteractiveDesktop(platform::Desktop& desktop,
                                          platform::SystemInfo& system);

// Why no one can answer, for the report: "no interactive desktop (session
// 0)", "... (window station not interactive)", or, where a query failed,
// "no interactive desktop known (session not read: error N: <text>)".
std::string NoInteractiveDesktopText(const report::Report& report,
                                     const InteractiveDesktop& desktop);

}  // namespace services
