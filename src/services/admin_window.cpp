#include "services/admin_window.h"

#include <string>

#include "product/constants.h"
#include "product/resource_ids.h"
#include "services/interactive_desktop.h"

namespace services {

namespace {

// What the close request came to, after "Administration window "<title>": ".
std::string RequestText(const report::Report& report, platform::Error error) {
  if (error == platform::kErrorSuccess) {
    return "asked to close; answered";
  }
  if (error == platform::kErrorTimeout) {
    return "asked to close; not answered within " +
           std::to_string(product::kAdminCloseTimeoutMs) + " ms " +
           report.InParens(error);
  }
  return "asked to close; failed " + report.InParens(error);
}

}  // namespace

void CloseAdminWindow(platform::Desktop& desktop, platform::SystemInfo& system,
                      report::Report& report) {
  const std::string title = desktop.loadString(IDS_ADMIN_WINDOW_TITLE);
  if (title.empty()) {  // an empty title would match any untitled window
    report.Line("Administration window: no title to look for (string " +
                std::to_string(IDS_ADMIN_WINDOW_TITLE) +
                " is missing); nothing asked");
    return;
  }
  const platform::WindowHandle window = desktop.findWindow(title.c_str());
  if (window == platform::WindowHandle{}) {
    // Without an interactive desktop only this desktop's windows are seen:
    // one open on a user's desktop is not found, and cannot be asked.
    const InteractiveDesktop seen = ReadInteractiveDesktop(desktop, system);
    report.Line("Administration window " + report.Quoted(title) + ": " +
                (seen.SomeoneCanAnswer()
                     ? std::string("none open")
                     : "not found here; windows on a user's desktop cannot "
                       "be seen from here, " +
                           NoInteractiveDesktopText(report, seen) +
                           "; nothing asked"));
    return;
  }
  const platform::Error error = desktop.sendMessageTimeout(
      window, platform::kWmSysCommand, platform::kScClose, 0,
      product::kAdminCloseTimeoutMs);
  report.Line("Administration window " + report.Quoted(title) + ": " +
              RequestText(report, error));
}

}  // namespace services
