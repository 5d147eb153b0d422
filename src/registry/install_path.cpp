#include "registry/install_path.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/handles.h"
#include "report/report_text.h"

namespace registry {

namespace {

constexpr std::string_view kLine = "Install directory: ";

std::string ValueName() { return "value " + report::Utf8(product::kPathValue); }

// The read's capacity in bytes, as the registry counts it.
constexpr std::uint32_t kReadBytes =
    product::kInstallPathReadCapacity * sizeof(char16_t);

// Why a query of the value that failed with error left no directory.
void QueryFailedLine(report::Report& report, const RegistryView& view,
                     platform::Error error, std::uint32_t size) {
  const std::string value = ValueName() + view.label;
  if (error == platform::kErrorFileNotFound) {
    report.Line(std::string(kLine) + "none: " + value + " not present");
  } else if (error == platform::kErrorMoreData) {
    report.Line(std::string(kLine) + "none: " + value +
                " too long: " + std::to_string(size) + " bytes, " +
                std::to_string(kReadBytes) + " fit " + report.InParens(error));
  } else {
    report.Line(std::string(kLine) + "none: " + value + " unreadable " +
                report.InParens(error));
  }
}

// Replaces a REG_EXPAND_SZ path by its expansion in the program's own
// environment, into the whole buffer; the text as stored is kept for the
// report. False, with its line written and the path emptied, when the
// expansion fails or does not fit.
bool Expand(platform::SystemInfo& system, report::Report& report,
            const std::string& key,
            char16_t (&installPath)[product::kInstallPathCapacity],
            std::string& stored) {
  stored = report::Utf8(installPath);
  std::u16string expanded;
  const platform::Error error =
      system.expandEnvironmentStrings(installPath, expanded);
  const std::string line = std::string(kLine) + "none: " + ValueName() +
                           " of " + key + " (REG_EXPAND_SZ \"" + stored +
                           "\") ";
  installPath[0] = u'\0';
  if (error != platform::kErrorSuccess) {
    report.Line(line + "could not be expanded " + report.InParens(error));
    return false;
  }
  if (expanded.size() >= product::kInstallPathCapacity) {
    report.Line(line + "expands to " + std::to_string(expanded.size()) +
                " characters, " +
                std::to_string(product::kInstallPathCapacity - 1) + " fit");
    return false;
  }
  std::copy(expanded.begin(), expanded.end(), std::begin(installPath));
  installPath[expanded.size()] = u'\0';
  return true;
}

// The read in one view: kNoAgent, with no line, when the view does not
// hold the agent's tree.
InstallPath ReadInView(platform::Registry& registry,
                       platform::SystemInfo& system, report::Report& report,
                       const RegistryView& view,
                       char16_t (&installPath)[product::kInstallPathCapacity]) {
  const std::string line(kLine);
  const std::string key = report::HklmPath(product::kCommonKey) + view.label;
  platform::KeyOwner opened(registry);
  const platform::Error openError =
      OpenInView(registry, view, product::kCommonKey, platform::kKeyRead,
                 opened.receive());
  if (openError == platform::kErrorFileNotFound) {
    if (!AgentTreeIn(registry, view)) {
      return InstallPath::kNoAgent;
    }
    report.Line(line + "none: key " + key + " not present");
    return InstallPath::kUnknown;
  }
  if (openError != platform::kErrorSuccess) {
    report.Line(line + "none: key " + key + " did not open " +
                report.InParens(openError));
    return InstallPath::kUnknown;
  }
  std::uint32_t type = 0;
  std::uint32_t size = kReadBytes;
  auto* data = reinterpret_cast<std::uint8_t*>(installPath);
  const platform::Error queryError = registry.regQueryValueExW(
      opened.get(), product::kPathValue, &type, data, &size);
  if (queryError != platform::kErrorSuccess) {
    installPath[0] = u'\0';
    QueryFailedLine(report, view, queryError, size);
    return InstallPath::kUnknown;
  }
  // The stored data need not carry its own terminator, nor fill its last
  // unit: a trailing odd byte is dropped.
  const std::uint32_t units = size / sizeof(char16_t);
  installPath[units < product::kInstallPathReadCapacity
                  ? units
                  : product::kInstallPathReadCapacity] = u'\0';
  std::string stored;
  if (type == platform::kRegExpandSz &&
      !Expand(system, report, key, installPath, stored)) {
    return InstallPath::kUnknown;
  }
  report.Line(line + "\"" + report::Utf8(installPath) + "\" (" + ValueName() +
              " of " + key +
              (stored.empty() ? std::string()
                              : ", REG_EXPAND_SZ \"" + stored + "\" expanded") +
              ")");
  return InstallPath::kRead;
}

// The views, for the line of a machine none of them holds the tree in.
std::string ViewsText(const Views& views) {
  return views.size() > 1 ? " in the 32-bit or the 64-bit view" : "";
}

}  // namespace

InstallPath ReadInstallPath(
    platform::Registry& registry, platform::SystemInfo& system,
    report::Report& report, const InstallPathSearch& search,
    char16_t (&installPath)[product::kInstallPathCapacity],
    RegistryView& from) {
  bool treeFound = false;
  for (const RegistryView& view : search.views) {
    const InstallPath read =
        ReadInView(registry, system, report, view, installPath);
    if (read == InstallPath::kRead) {
      from = view;
      return read;
    }
    treeFound = treeFound || read == InstallPath::kUnknown;
  }
  installPath[0] = u'\0';
  if (treeFound) {
    return InstallPath::kUnknown;
  }
  const std::string tree = "none: the agent's registry tree " +
                           report::HklmPath(product::kAgentKey) +
                           " is not present" + ViewsText(search.views);
  if (search.serviceFound) {
    report.Line(std::string(kLine) + tree +
                ", yet its service was installed; the install directory is "
                "not known");
    return InstallPath::kUnknown;
  }
  report.Line(std::string(kLine) + tree + "; nothing is installed");
  return InstallPath::kNoAgent;
}

}  // namespace registry
