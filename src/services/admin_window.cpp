#include "services/admin_window.h"

#include <string>

#include "product/constants.h"
#include "product/resource_ids.h"

namespace services {

void CloseAdminWindow(platform::Desktop& desktop) {
  const std::string title = desktop.loadString(IDS_ADMIN_WINDOW_TITLE);
  if (title.empty()) {
    return;  // an empty title would match any untitled window
  }
  const platform::WindowHandle window = desktop.findWindow(title.c_str());
  if (window == platform::WindowHandle{}) {
    return;
  }
  desktop.sendMessageTimeout(window, platform::kWmSysCommand,
                             platform::kScClose, 0,
                             product::kAdminCloseTimeoutMs);
}

}  // namespace services
