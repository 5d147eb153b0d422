/*
 * Decides whether a message box could be answered by asking two questions in turn, session first
 * and window station second, and stopping at the first one that rules it out. The outcome carries
 * the error of a failed query, which the text function later turns into words for the report.
 */
#include "services/interactive_desktop.h"

#include <cstdint>

namespace services {

namespace {

// The flags of the process's own window station, whose handle is the
// system's and never closed.
platform::Error ReadWindowStationFlags(platform::Desktop& desktop,
                                       platform::UserObjectFlags& flags) {
  platform::WindowStationHandle station;
  const platform::Error error = desktop.getProcessWindowStation(station);
  if (error != platform::kErrorSuccess) {
    return error;
  }
  return desktop.getUserObjectInformation(station, platform::kUoiFlags, flags);
}

}  // namespace

InteractiveDesktop ReadInteractiveDesktop(platform::Desktop& desktop,
                                          platform::SystemInfo& system) {
  std::uint32_t session = 0;
  const platform::Error sessionError =
      system.processIdToSessionId(system.getCurrentProcessId(), session);
  // Tested before the value, because session still holds its initial 0 after a failure and would
  // pass for session 0.
  if (sessionError != platform::kErrorSuccess) {
    return {Answerer::kSessionUnknown, sessionError};
  }
  if (session == 0) {
    return {Answerer::kSessionZero};
  }
  platform::UserObjectFlags flags;
  const platform::Error stationError = ReadWindowStationFlags(desktop, flags);
  if (stationError != platform::kErrorSuccess) {
    return {Answerer::kStationUnknown, stationError};
  }
  // Only the visible bit counts, so other flags set on the station do not change the answer.
  if ((flags.flags & platform::kWsfVisible) == 0) {
    return {Answerer::kStationInvisible};
  }
  return {Answerer::kSomeone};
}

std::string NoInteractiveDesktopText(const report::Report& report,
                                     const InteractiveDesktop& desktop) {
  // Only the two unknown cases carry an error worth printing; the other reasons are findings, not
  // failures.
  switch (desktop.answerer) {
    case Answerer::kSessionZero:
      return "no interactive desktop (session 0)";
    case Answerer::kStationInvisible:
      return "no interactive desktop (window station not interactive)";
    case Answerer::kSessionUnknown:
      return "no interactive desktop known (session not read: " +
             report.ErrorText(desktop.error) + ")";
    case Answerer::kStationUnknown:
      return "no interactive desktop known (window station not read: " +
             report.ErrorText(desktop.error) + ")";
    case Answerer::kSomeone:
      break;
  }
  // Reached when someone can answer: there is no reason to give, so the text is empty.
  return {};
}

}  // namespace services
