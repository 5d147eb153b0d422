#include "services/admin_window.h"

#include "product/constants.h"
#include "product/resource_ids.h"

namespace services {

AdminWindowClose CloseAdminWindow(platform::Desktop& desktop) {
  AdminWindowClose result;
  result.title = desktop.loadString(IDS_ADMIN_WINDOW_TITLE);
  if (result.title.empty()) {
    return result;  // an empty title would match any untitled window
  }
  const platform::WindowHandle window =
      desktop.findWindow(result.title.c_str());
  if (window == platform::WindowHandle{}) {
    result.outcome = AdminWindowClose::Outcome::kNoWindow;
    return result;
  }
  result.error = desktop.sendMessageTimeout(window, platform::kWmSysCommand,
                                            platform::kScClose, 0,
                                            product::kAdminCloseTimeoutMs);
  using Outcome = AdminWindowClose::Outcome;
  result.outcome = result.error == platform::kErrorSuccess ? Outcome::kAnswered
                   : result.error == platform::kErrorTimeout
                       ? Outcome::kNotAnswered
                       : Outcome::kFailed;
  return result;
}

}  // namespace services
