#include "registry/install_path.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/handles.h"
#include "report/report_text.h"

namespace registry {

namespace {

constexpr std::string_view kLine = "Install directory: ";

std::string ValueName() { return std::string("value ") + product::kPathValue; }

// Why a query of the value that failed with error left no directory.
void QueryFailedLine(report::Report& report, platform::Error error,
                     std::uint32_t size) {
  if (error == platform::kErrorFileNotFound) {
    report.line(std::string(kLine) + "none: " + ValueName() + " not present " +
                report.inParens(error));
  } else if (error == platform::kErrorMoreData) {
    report.line(std::string(kLine) + "none: " + ValueName() +
                " too long: " + std::to_string(size) + " bytes, " +
                std::to_string(product::kInstallPathReadCapacity) + " fit " +
                report.inParens(error));
  } else {
    report.line(std::string(kLine) + "none: " + ValueName() + " unreadable " +
                report.inParens(error));
  }
}

}  // namespace

bool ReadInstallPath(platform::Registry& registry, report::Report& report,
                     char (&installPath)[product::kInstallPathCapacity]) {
  const std::string key = report::HklmPath(product::kCommonKey);
  platform::KeyOwner opened(registry);
  const platform::Error openError =
      registry.regOpenKeyEx(platform::kHkeyLocalMachine, product::kCommonKey,
                            platform::kKeyRead, opened.receive());
  if (openError != platform::kErrorSuccess) {
    report.line(std::string(kLine) + "none: key " + key +
                (openError == platform::kErrorFileNotFound ? " not present "
                                                           : " did not open ") +
                report.inParens(openError));
    return false;
  }
  std::uint32_t type = 0;
  std::uint32_t size = product::kInstallPathReadCapacity;
  auto* data = reinterpret_cast<std::uint8_t*>(installPath);
  const platform::Error queryError = registry.regQueryValueEx(
      opened.get(), product::kPathValue, &type, data, &size);
  if (queryError != platform::kErrorSuccess) {
    installPath[0] = '\0';
    QueryFailedLine(report, queryError, size);
    return false;
  }
  // The stored data need not carry its own terminator.
  const std::uint32_t end = size < product::kInstallPathReadCapacity
                                ? size
                                : product::kInstallPathReadCapacity;
  installPath[end] = '\0';
  report.line(std::string(kLine) + report.quoted(installPath) + " (" +
              ValueName() + " of " + key + ")");
  return true;
}

}  // namespace registry
