#include "launch/build_uninstall_command.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "product/resource_ids.h"

namespace launch {

namespace {

template <std::size_t N, typename... Args>
bool FormatInto(char (&buffer)[N], const char* format, Args... args) {
  const int length = std::snprintf(buffer, N, format, args...);
  return length >= 0 && static_cast<std::size_t>(length) < N;
}

}  // namespace

void BuildUninstallCommand(platform::Desktop& desktop,
                           app::UninstallState& state) {
  state.commandLineBuilt = false;
  if (state.windowsDirectory[0] == '\0') {
    return;
  }
  const std::string uninstaller = desktop.loadString(IDS_UNINSTALLER_EXE);
  if (uninstaller.empty() ||
      !FormatInto(state.applicationName, "%s\\%s", state.windowsDirectory,
                  uninstaller.c_str())) {
    state.applicationName[0] = '\0';
    return;
  }
  char commandLine[product::kCommandLineCapacity];
  if (!FormatInto(commandLine, product::kUninstallCommandFormat,
                  state.windowsDirectory, uninstaller.c_str(),
                  state.installPath)) {
    return;
  }
  static_assert(sizeof commandLine == sizeof state.commandLine);
  std::copy(std::begin(commandLine), std::end(commandLine), state.commandLine);
  state.commandLineBuilt = true;
}

}  // namespace launch
