#include "app/remains.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/pending_found.h"
#include "app/result_line.h"
#include "launch/running_uninstaller.h"
#include "launch/uninstaller_status.h"
#include "platform/handles.h"
#include "product/constants.h"
#include "product/resource_ids.h"
#include "product/service_table.h"
#include "registry/registry_view.h"
#include "report/report_text.h"
#include "services/interactive_desktop.h"
#include "services/programs_in_directory.h"
#include "services/service_state_name.h"

namespace app {
namespace {

// One part of what may remain: its text in the Remains line and, when it
// remains or is unknown, its short name for the Result line; and what of
// it goes by itself at the next restart.
struct Part {
  Part(std::string shown, std::string remains = {}, std::string goes = {})
      : text(std::move(shown)),
        remaining(std::move(remains)),
        atRestart(std::move(goes)) {}

  std::string text;
  std::string remaining;  // empty when nothing remains of it
  std::string atRestart;  // empty when nothing of it goes at the restart
};

std::string Unknown(const report::Report& report, platform::Error error) {
  return "unknown (" + report.ErrorText(error) + ")";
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
          : "state unreadable: " + report.ErrorText(queryError);
  if (deletionAccepted) {
    // Gone once it stops and its last handle closes: at the latest after a
    // restart.
    return {"marked for deletion (" + state + ")", "",
            "service marked for deletion"};
  }
  return {"yes (" + state + ")", "service"};
}

// "yes" when the key opens for reading, "no" when it is not present.
Part KeyRemains(const report::Report& report, platform::Registry& registry,
                const registry::RegistryView& view, const char* path,
                const char* name) {
  platform::KeyOwner key(registry);
  const platform::Error error = registry::OpenInView(
      registry, view, path, platform::kKeyRead, key.receive());
  if (error == platform::kErrorSuccess) {
    return {"yes", name};
  }
  if (error == platform::kErrorFileNotFound) {
    return {"no", ""};
  }
  return {Unknown(report, error), std::string(name) + " unknown"};
}

Part ProductEntryRemains(const report::Report& report,
                         platform::Registry& registry,
                         const registry::RegistryView& view) {
  platform::KeyOwner list(registry);
  const platform::Error openError =
      registry::OpenInView(registry, view, product::kProductsKey,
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

// A part read in each view looked in: "no" when no view holds it; else
// what each that does holds, any view but the program's own named.
template <typename Read>
Part InEachView(const UninstallState& state, Read read) {
  const registry::Views own = {registry::kOwnView};
  Part all{"no", ""};
  for (const registry::RegistryView& view :
       state.installDirectory.views.empty() ? own
                                            : state.installDirectory.views) {
    const Part part = read(view);
    if (part.remaining.empty() && part.atRestart.empty()) {
      continue;
    }
    const bool first = all.text == "no";
    all.text = (first ? "" : all.text + " and ") + part.text + view.label;
    for (auto [into, from] : {std::pair(&all.remaining, &part.remaining),
                              std::pair(&all.atRestart, &part.atRestart)}) {
      if (!from->empty()) {
        *into = (into->empty() ? "" : *into + ", ") + *from + view.label;
      }
    }
  }
  return all;
}

// How many subkeys and values a key holds; nothing when it does not open
// or cannot be listed to its end.
struct KeyCounts {
  std::uint32_t subkeys = 0;
  std::uint32_t values = 0;
};
std::optional<KeyCounts> CountsOf(platform::Registry& registry,
                                  const registry::RegistryView& view,
                                  const char* path) {
  platform::KeyOwner key(registry);
  if (registry::OpenInView(registry, view, path, platform::kKeyRead,
                           key.receive()) != platform::kErrorSuccess) {
    return std::nullopt;
  }
  KeyCounts counts;
  platform::Error error = platform::kErrorSuccess;
  for (; error == platform::kErrorSuccess; ++counts.subkeys) {
    char name[product::kSubkeyNameCapacity] = {};
    std::uint32_t size = product::kSubkeyNameCapacity;
    error = registry.regEnumKeyEx(key.get(), counts.subkeys, name, &size);
  }
  if (error != platform::kErrorNoMoreItems) {
    return std::nullopt;
  }
  --counts.subkeys;
  for (error = platform::kErrorSuccess; error == platform::kErrorSuccess;
       ++counts.values) {
    char name[product::kSubkeyNameCapacity] = {};
    std::uint32_t size = product::kSubkeyNameCapacity;
    error = registry.regEnumValue(key.get(), counts.values, name, &size);
  }
  if (error != platform::kErrorNoMoreItems) {
    return std::nullopt;
  }
  --counts.values;
  return counts;
}

// Whether the agent's tree in the view holds the kept install path and
// nothing else: the common key's one value, and the keys above it each
// holding only the next.
bool HoldsOnlyTheKeptPath(platform::Registry& registry,
                          const registry::RegistryView& view) {
  const std::optional<KeyCounts> agent =
      CountsOf(registry, view, product::kAgentKey);
  const std::optional<KeyCounts> version =
      CountsOf(registry, view, product::kCurrentVersionKey);
  const std::optional<KeyCounts> common =
      CountsOf(registry, view, product::kCommonKey);
  return agent && version && common && agent->subkeys == 1 &&
         agent->values == 0 && version->subkeys == 1 && version->values == 0 &&
         common->subkeys == 0 && common->values == 1;
}

// The agent's tree in one view; the install path kept for the next run
// where the removal kept it and nothing else of the tree stayed.
Part TreeRemains(const report::Report& report, platform::Registry& registry,
                 const UninstallState& state,
                 const registry::RegistryView& view) {
  Part part =
      KeyRemains(report, registry, view, product::kAgentKey, "registry tree");
  if (state.keptForNextRun.installPath && view == state.installDirectory.view &&
      part.text == "yes" && HoldsOnlyTheKeptPath(registry, view)) {
    if (state.keptForNextRun.forTheRunAfterTheRestart) {
      // Nothing else stays: the restart and the run after it finish.
      return {"install path kept for the next run", "",
              "registry install path (kept for the run after the restart)"};
    }
    part = {"install path kept for the next run",
            "registry install path (kept for the next run)"};
  }
  return part;
}

// What a part of the cleanup kept, or that it never ran.
Part KeptRemains(const UninstallState& state,
                 std::size_t cleanup::KeptCounts::*part,
                 std::size_t cleanup::KeptCounts::*atRestart,
                 const char* name) {
  if (state.installDirectory.read == registry::InstallPath::kNoAgent) {
    return {"none (nothing installed)", ""};
  }
  if (!state.cleaned.kept) {
    return {"not cleaned", name};
  }
  const std::size_t kept = (*state.cleaned.kept).*part;
  Part counted{std::to_string(kept) + " kept", kept == 0 ? "" : name};
  const std::size_t later = (*state.cleaned.kept).*atRestart;
  if (later != 0) {
    const std::string atNextRestart =
        std::to_string(later) + " at the next restart";
    counted.text += " (" + atNextRestart + ")";
    counted.atRestart = std::string(name) + " (" + atNextRestart + ")";
  }
  return counted;
}

// The deletions pending at the next restart in the install directory, a
// part only when any is found or the read failed: they go at the restart.
std::optional<Part> PendingRemains(const report::Report& report,
                                   const UninstallState& state) {
  const std::optional<PendingFound>& pending = state.cleaned.pending;
  if (!pending) {
    return std::nullopt;
  }
  if (pending->error != platform::kErrorSuccess) {
    return Part{Unknown(report, pending->error), "deletions pending unknown"};
  }
  if (pending->paths.empty()) {
    return std::nullopt;
  }
  const std::string count = std::to_string(pending->paths.size());
  return Part{count, "", "deletions pending at the next restart " + count};
}

// With anything of the install directory left to the restart, a reinstall
// to the same path must wait for it: the restart deletes by name.
void ReinstallLine(report::Report& report, const UninstallState& state) {
  const std::optional<cleanup::KeptCounts>& kept = state.cleaned.kept;
  const bool scheduled =
      kept && (kept->logAtRestart != 0 || kept->drinfoAtRestart != 0 ||
               kept->scratchAtRestart != 0);
  const std::optional<PendingFound>& pending = state.cleaned.pending;
  if (scheduled || (pending && !pending->paths.empty())) {
    report.Line(
        "Restart before reinstalling to the same path: the deletions pending "
        "there go by name at the restart, and would take the new install's "
        "files of the same names");
  }
}

// Where no one sees this desktop, a window not found here may be open on
// a user's: the line says it could not look. The programs that run from
// the install directory, in every session, are their own part.
Part WindowRemains(const report::Report& report, platform::Desktop& desktop,
                   platform::SystemInfo& system) {
  const std::string title = desktop.loadString(IDS_ADMIN_WINDOW_TITLE);
  if (title.empty()) {
    return {"unknown (no title to look for)", "administration window unknown"};
  }
  if (desktop.findWindow(title.c_str()) != platform::WindowHandle{}) {
    return {"open", "administration window"};
  }
  const services::InteractiveDesktop seen =
      services::ReadInteractiveDesktop(desktop, system);
  if (!seen.SomeoneCanAnswer()) {
    return {"cannot be seen from here (" +
                services::NoInteractiveDesktopText(report, seen) + ")",
            ""};
  }
  return {"closed", ""};
}

// The programs that run from the install directory, read anew.
Part ProgramsRemain(const report::Report& report, platform::Platform& platform,
                    const UninstallState& state) {
  services::ProgramsRemain programs =
      services::ProgramsRemainIn(platform, report, state.cleaned.places);
  return {std::move(programs.text), std::move(programs.remaining)};
}

// With "/Wait", how the wait for the one waited for ended, its status
// judged: 0 done, 3010 or 1641 a restart needed, anything else failed;
// one still running at the bound, or not known, remains.
Part WaitRemains(const report::Report& report, const UninstallState& state) {
  using State = launch::WaitOutcome::State;
  const launch::WaitOutcome& wait = *state.uninstallerWait;
  std::string text = launch::WaitOutcomeText(report, wait);
  if (state.uninstallerStart != launch::StartedAs::kToWaitFor &&
      state.uninstallerEarlier) {
    text = "already running (process " +
           std::to_string(state.uninstallerEarlier->processId) + "): " + text;
  }
  switch (wait.state) {
    case State::kEnded:
      switch (launch::JudgeStatus(wait.exitCode)) {
        case launch::Judged::kDone:
          return {text};
        case launch::Judged::kRestartNeeded:
          return {text, "",
                  "outside uninstaller (status " +
                      std::to_string(wait.exitCode) + ")"};
        case launch::Judged::kFailed:
          break;
      }
      return {text, "outside uninstaller ended with status " +
                        std::to_string(wait.exitCode)};
    case State::kStillRunning:
      return {text, "outside uninstaller still running"};
    case State::kUnknown:
      break;
  }
  return {text, "outside uninstaller unknown"};
}

Part UninstallerRemains(const report::Report& report,
                        const UninstallState& state) {
  if (state.uninstallerWait) {
    return WaitRemains(report, state);
  }
  switch (state.uninstallerStart) {
    case launch::StartedAs::kDetached:
    case launch::StartedAs::kToWaitFor:
      return {"started", ""};
    case launch::StartedAs::kAlreadyRunning:
      return {"still running (" +
                  (state.uninstallerEarlier
                       ? launch::RunningText(*state.uninstallerEarlier)
                       : std::string("?")) +
                  ")",
              "outside uninstaller still running"};
    case launch::StartedAs::kLogGone:
      return {"not needed (its log " +
                  report::Utf8(product::kUninstallerLogName) +
                  " is gone: an earlier uninstall took it)",
              ""};
    case launch::StartedAs::kNotStarted:
      break;
  }
  if (state.installDirectory.read == registry::InstallPath::kNoAgent) {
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
                     InEachView(state, [&](const registry::RegistryView& view) {
                       return TreeRemains(report, platform.registry, state,
                                          view);
                     }));
  parts.emplace_back("product entry",
                     InEachView(state, [&](const registry::RegistryView& view) {
                       return ProductEntryRemains(report, platform.registry,
                                                  view);
                     }));
  using cleanup::KeptCounts;
  parts.emplace_back("LOG", KeptRemains(state, &KeptCounts::log,
                                        &KeptCounts::logAtRestart, "LOG"));
  parts.emplace_back("DRINFO",
                     KeptRemains(state, &KeptCounts::drinfo,
                                 &KeptCounts::drinfoAtRestart, "DRINFO"));
  parts.emplace_back("scratch files", KeptRemains(state, &KeptCounts::scratch,
                                                  &KeptCounts::scratchAtRestart,
                                                  "scratch files"));
  if (std::optional<Part> pending = PendingRemains(report, state)) {
    parts.emplace_back("deletions pending at the next restart",
                       std::move(*pending));
  }
  parts.emplace_back(
      "administration window",
      WindowRemains(report, platform.desktop, platform.systemInfo));
  parts.emplace_back("outside uninstaller", UninstallerRemains(report, state));
  parts.emplace_back("programs running from the install directory",
                     ProgramsRemain(report, platform, state));

  std::string remains = "Remains: ";
  std::vector<std::string> remaining;
  std::vector<std::string> atRestart;
  RemainingKinds kinds;
  for (const auto& [label, part] : parts) {
    kinds.Add(label, part.remaining, part.atRestart);
    remains += (remains.size() > 9 ? ", " : "") + label + " " + part.text;
    if (!part.remaining.empty()) {
      remaining.push_back(part.remaining);
    }
    if (!part.atRestart.empty()) {
      atRestart.push_back(part.atRestart);
    }
  }
  ReinstallLine(report, state);
  report.Line(remains);
  Verdict verdict = ResultLine(
      remaining, atRestart,
      state.installDirectory.read == registry::InstallPath::kNoAgent);
  report.Line(verdict.line);
  verdict.kinds = std::move(kinds);
  return verdict;
}

}  // namespace app
