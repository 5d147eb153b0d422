#include "registry/install_path.h"

#include <cstdint>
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
void QueryFailedLine(report::Report& report, platform::Error error,
                     std::uint32_t size) {
  if (error == platform::kErrorFileNotFound) {
    report.line(std::string(kLine) + "none: " + ValueName() + " not present");
  } else if (error == platform::kErrorMoreData) {
    report.line(std::string(kLine) + "none: " + ValueName() +
                " too long: " + std::to_string(size) + " bytes, " +
                std::to_string(kReadBytes) + " fit " + report.inParens(error));
  } else {
    report.line(std::string(kLine) + "none: " + ValueName() + " unreadable " +
                report.inParens(error));
  }
}

// Whether the agent's own key is there (or cannot be told).
bool AgentKeyPresent(platform::Registry& registry) {
  platform::KeyOwner key(registry);
  return registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kAgentKey,
                               platform::kKeyRead,
                               key.receive()) != platform::kErrorFileNotFound;
}

}  // namespace

InstallPath ReadInstallPath(
    platform::Registry& registry, report::Report& report,
    char16_t (&installPath)[product::kInstallPathCapacity]) {
  const std::string line(kLine);
  const std::string key = report::HklmPath(product::kCommonKey);
  platform::KeyOwner opened(registry);
  const platform::Error openError =
      registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kCommonKey,
                            platform::kKeyRead, opened.receive());
  if (openError == platform::kErrorFileNotFound) {
    if (!AgentKeyPresent(registry)) {
      report.line(line + "none: the agent's registry tree " +
                  report::HklmPath(product::kAgentKey) +
                  " is not present; nothing is installed");
      return InstallPath::kNoAgent;
    }
    report.line(line + "none: key " + key + " not present");
    return InstallPath::kUnknown;
  }
  if (openError != platform::kErrorSuccess) {
    report.line(line + "none: key " + key + " did not open " +
                report.inParens(openError));
    return InstallPath::kUnknown;
  }
  std::uint32_t type = 0;
  std::uint32_t size = kReadBytes;
  auto* data = reinterpret_cast<std::uint8_t*>(installPath);
  const platform::Error queryError = registry.regQueryValueExW(
      opened.get(), product::kPathValue, &type, data, &size);
  if (queryError != platform::kErrorSuccess) {
    installPath[0] = u'\0';
    QueryFailedLine(report, queryError, size);
    return InstallPath::kUnknown;
  }
  // The stored data need not carry its own terminator, nor fill its last
  // unit: a trailing odd byte is dropped.
  const std::uint32_t units = size / sizeof(char16_t);
  installPath[units < product::kInstallPathReadCapacity
                  ? units
                  : product::kInstallPathReadCapacity] = u'\0';
  report.line(line + "\"" + report::Utf8(installPath) + "\" (" + ValueName() +
              " of " + key + ")");
  return InstallPath::kRead;
}

}  // namespace registry
