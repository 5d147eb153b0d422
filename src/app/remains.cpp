#include "app/remains.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/result_line.h"
#include "platform/handles.h"
#include "product/constants.h"
#include "product/resource_ids.h"
#include "product/service_table.h"
#include "services/service_state_name.h"

namespace app {
namespace {

// One part of what may remain: its text in the Remains line and, when it
// remains or is unknown, its short name for the Result line, and whether
// it goes by itself at the next restart.
struct Part {
  std::string text;
  std::string remaining;  // empty when nothing remains of it
  bool goesAtRestart = false;
};

std::string Unknown(const report::Report& report, platform::Error error) {
  return "unknown (" + report.errorText(error) + ")";
}

Part ServiceRemains(const report::Report& report, platform::Services& services,
                    const char* serviceName, bool deletionAccepted) {
  platform::ScManagerOwner manager(services);
  const platform::Error managerError =
      services.openSCManager(platform::kScManagerConnect, manager.receive());
  if (managerError != platform::kErrorSuccess) {
    return {Unknown(report, managerError), "service unknown"};
  }
  platform::ServiceOwner service(services);
  const platform::Error openError =
      services.openService(manager.get(), serviceName,
                           platform::kServiceQueryStatus, service.receive());
  if (openError == platform::kErrorServiceDoesNotExist) {
    return {"no", ""};
  }
  if (openError != platform::kErrorSuccess) {
    return {Unknown(report, openError), "service unknown"};
  }
  platform::ServiceStatus status;
  const platform::Error queryError =
      services.queryServiceStatus(service.get(), status);
  const std::string state =
      queryError == platform::kErrorSuccess
          ? services::ServiceStateName(status.currentState)
          : "state unreadable: " + report.errorText(queryError);
  if (deletionAccepted) {
    // Gone once it stops and its last handle closes: at the latest after a
    // restart.
    return {"marked for deletion (" + state + ")",
            "service marked for deletion", true};
  }
  return {"yes (" + state + ")", "service"};
}

// "yes" when the key opens for reading, "no" when it is not present.
Part KeyRemains(const report::Report& report, platform::Registry& registry,
                const char* path, const char* name) {
  platform::KeyOwner key(registry);
  const platform::Error error = registry.regOpenKeyEx(
      platform::kHkeyLocalMachine, path, platform::kKeyRead, key.receive());
  if (error == platform::kErrorSuccess) {
    return {"yes", name};
  }
  if (error == platform::kErrorFileNotFound) {
    return {"no", ""};
  }
  return {Unknown(report, error), std::string(name) + " unknown"};
}

Part ProductEntryRemains(const report::Report& report,
                         platform::Registry& registry) {
  platform::KeyOwner list(registry);
  const platform::Error openError =
      registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kProductsKey,
                            platform::kKeyRead, list.receive());
  if (openError == platform::kErrorFileNotFound) {
    return {"no", ""};
  }
  if (openError != platform::kErrorSuccess) {
    return {Unknown(report, openError), "product entry unknown"};
  }
  std::uint32_t size = 0;  // the size only: no data is read
  const platform::Error error = registry.regQueryValueEx(
      list.get(), product::kProductEntryValue, nullptr, nullptr, &size);
  if (error == platform::kErrorSuccess) {
    return {"yes", "product entry"};
  }
  if (error == platform::kErrorFileNotFound) {
    return {"no", ""};
  }
  return {Unknown(report, error), "product entry unknown"};
}

// What a part of the cleanup kept, or that it never ran.
Part KeptRemains(const UninstallState& state,
                 std::size_t cleanup::KeptCounts::*part, const char* name) {
  if (state.installPathRead == registry::InstallPath::kNoAgent) {
    return {"none (nothing installed)", ""};
  }
  if (!state.kept) {
    return {"not cleaned", name};
  }
  const std::size_t kept = (*state.kept).*part;
  return {std::to_string(kept) + " kept", kept == 0 ? "" : name};
}

Part WindowRemains(platform::Desktop& desktop) {
  const std::string title = desktop.loadString(IDS_ADMIN_WINDOW_TITLE);
  if (title.empty()) {
    return {"unknown (no title to look for)", "administration window unknown"};
  }
  if (desktop.findWindow(title.c_str()) == platform::WindowHandle{}) {
    return {"closed", ""};
  }
  return {"open", "administration window"};
}

Part UninstallerRemains(const UninstallState& state) {
  if (state.uninstallerStarted) {
    return {"started", ""};
  }
  if (state.installPathRead == registry::InstallPath::kNoAgent) {
    return {"not needed (nothing installed)", ""};
  }
  return {"not started", "outside uninstaller not started"};
}

}  // namespace

Verdict RemainsLines(report::Report& report, platform::Platform& platform,
                     const UninstallState& state) {
  std::vector<std::pair<std::string, Part>> parts;
  for (std::size_t i = 0; i < product::ServiceTable.size(); ++i) {
    const char* name = product::ServiceTable[i].serviceName;
    parts.emplace_back(product::ServiceTable.size() > 1
                           ? "service " + std::string(name)
                           : std::string("service"),
                       ServiceRemains(report, platform.services, name,
                                      state.deletionsAccepted[i]));
  }
  parts.emplace_back("registry tree",
                     KeyRemains(report, platform.registry, product::kAgentKey,
                                "registry tree"));
  parts.emplace_back("product entry",
                     ProductEntryRemains(report, platform.registry));
  parts.emplace_back("LOG",
                     KeptRemains(state, &cleanup::KeptCounts::log, "LOG"));
  parts.emplace_back(
      "DRINFO", KeptRemains(state, &cleanup::KeptCounts::drinfo, "DRINFO"));
  parts.emplace_back(
      "scratch files",
      KeptRemains(state, &cleanup::KeptCounts::scratch, "scratch files"));
  parts.emplace_back("administration window", WindowRemains(platform.desktop));
  parts.emplace_back("outside uninstaller", UninstallerRemains(state));

  std::string remains = "Remains: ";
  std::vector<std::string> remaining;
  std::vector<std::string> atRestart;
  for (const auto& [label, part] : parts) {
    remains += (remains.size() > 9 ? ", " : "") + label + " " + part.text;
    if (!part.remaining.empty()) {
      (part.goesAtRestart ? atRestart : remaining).push_back(part.remaining);
    }
  }
  report.line(remains);
  Verdict verdict = ResultLine(remaining, atRestart);
  report.line(verdict.line);
  if (verdict.outcome == Outcome::kComplete &&
      state.installPathRead == registry::InstallPath::kNoAgent) {
    verdict.outcome = Outcome::kNothingInstalled;
  }
  return verdict;
}

}  // namespace app
