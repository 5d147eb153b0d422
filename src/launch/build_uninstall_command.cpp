#include "launch/build_uninstall_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/types.h"
#include "product/constants.h"
#include "product/resource_ids.h"

namespace launch {

namespace {

// Formats into a buffer of N bytes: nullopt when the text would not fit.
template <std::size_t N, typename... Args>
std::optional<std::string> FormatWithin(const char* format, Args... args) {
  char buffer[N];
  const int length = std::snprintf(buffer, N, format, args...);
  if (length < 0 || static_cast<std::size_t>(length) >= N) {
    return std::nullopt;
  }
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

CommandBuild BuildUninstallCommand(platform::Desktop& desktop,
                                   const char* windowsDirectory,
                                   const char* installPath) {
  if (windowsDirectory[0] == '\0') {
    return {std::nullopt, NoCommand::kNoWindowsDirectory};
  }
  const std::string uninstaller = desktop.loadString(IDS_UNINSTALLER_EXE);
  if (uninstaller.empty()) {
    return {std::nullopt, NoCommand::kNoUninstallerName};
  }
  std::optional<std::string> application = FormatWithin<platform::kMaxPath>(
      "%s\\%s", windowsDirectory, uninstaller.c_str());
  std::optional<std::string> commandLine =
      FormatWithin<product::kCommandLineCapacity>(
          product::kUninstallCommandFormat, windowsDirectory,
          uninstaller.c_str(), installPath);
  if (!application || !commandLine) {
    return {std::nullopt, NoCommand::kTooLong};
  }
  return {UninstallCommand{std::move(*application), std::move(*commandLine)},
          NoCommand::kNoInstallPath};
}

}  // namespace launch
