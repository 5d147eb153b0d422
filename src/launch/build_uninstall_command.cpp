#include "launch/build_uninstall_command.h"

#include <initializer_list>
#include <optional>
#include <string>

#include "platform/types.h"
#include "product/constants.h"
#include "product/resource_ids.h"

namespace launch {

namespace {

// The format with each "%s" replaced by the next text, as it is; nullopt
// when the result and its terminator would not fit a buffer of capacity
// units.
std::optional<std::u16string> FormatWithin(
    std::uint32_t capacity, std::u16string_view format,
    std::initializer_list<std::u16string_view> texts) {
  constexpr std::u16string_view kSlot = u"%s";
  std::u16string result;
  const auto* text = texts.begin();
  for (std::size_t at = 0; at < format.size();) {
    // Scanning moves along the format, not the result, so a "%s" inside an inserted path is copied
    // literally and never filled. Once the texts run out, a further "%s" stays as it is.
    if (format.substr(at, kSlot.size()) == kSlot && text != texts.end()) {
      result += *text++;
      at += kSlot.size();
    } else {
      result += format[at++];
    }
  }
  // One unit is kept for the terminator: with a capacity of 512, 511 units pass and 512 do not.
  if (result.size() >= capacity) {
    return std::nullopt;
  }
  return result;
}

}  // namespace

CommandBuild BuildUninstallCommand(platform::Desktop& desktop,
                                   std::u16string_view windowsDirectory,
                                   std::u16string_view installPath) {
  if (windowsDirectory.empty()) {
    return NoCommand::kNoWindowsDirectory;
  }
  const std::u16string uninstaller = desktop.loadStringW(IDS_UNINSTALLER_EXE);
  if (uninstaller.empty()) {
    return NoCommand::kNoUninstallerName;
  }
  std::optional<std::u16string> application =
      FormatWithin(platform::kMaxPath, product::kUninstallerPathFormat,
                   {windowsDirectory, uninstaller});
  std::optional<std::u16string> commandLine = FormatWithin(
      product::kCommandLineCapacity, product::kUninstallCommandFormat,
      {windowsDirectory, uninstaller, installPath});
  if (!application || !commandLine) {
    return NoCommand::kTooLong;
  }
  return UninstallCommand{std::move(*application), std::move(*commandLine)};
}

}  // namespace launch
