#include "app/usage.h"

#include <algorithm>
#include <string>

#include "product/constants.h"
#include "product/resource_ids.h"
#include "report/command_line.h"

namespace app {

namespace {

char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool AsksForUsage(const std::u16string& argument) {
  std::u16string lower(argument);
  std::transform(lower.begin(), lower.end(), lower.begin(), AsciiLower);
  return std::any_of(std::begin(product::kUsageArguments),
                     std::end(product::kUsageArguments),
                     [&](const char16_t* asked) { return lower == asked; });
}

}  // namespace

bool ShowUsageIfAsked(frame::CWinApp& app) {
  const std::vector<std::u16string> arguments =
      report::ArgumentsOf(app.GetPlatform().systemInfo.getCommandLine());
  if (std::none_of(arguments.begin(), arguments.end(), AsksForUsage)) {
    return false;
  }
  app.AfxMessageBox(IDS_USAGE, platform::kMbIconInformation | platform::kMbOk);
  return true;
}

}  // namespace app
