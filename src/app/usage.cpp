#include "app/usage.h"

#include "product/resource_ids.h"
#include "services/interactive_desktop.h"

namespace app {

Outcome ShowUsage(frame::CWinApp& app) {
  platform::Platform& platform = app.GetPlatform();
  if (services::ReadInteractiveDesktop(platform.desktop, platform.systemInfo)
          .SomeoneCanAnswer()) {
    app.AfxMessageBox(IDS_USAGE,
                      platform::kMbIconInformation | platform::kMbOk);
  }
  return Outcome::kUsage;
}

}  // namespace app
