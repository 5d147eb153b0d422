#include "frame/app.h"

#include "frame/dialog.h"

namespace frame {

int CWinApp::AfxMessageBox(std::uint16_t promptId, std::uint32_t type) {
  platform::Desktop& desktop = m_pPlatform->desktop;
  const std::string text = desktop.loadString(promptId);
  const platform::WindowHandle owner =
      m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : platform::WindowHandle{};
  return desktop.messageBox(owner, text.c_str(), m_strTitle.c_str(), type);
}

std::string TitleFromModulePath(const std::string& modulePath) {
  const std::size_t slash = modulePath.find_last_of("\\/");
  std::string base =
      slash == std::string::npos ? modulePath : modulePath.substr(slash + 1);
  const std::size_t dot = base.find_last_of('.');
  if (dot != std::string::npos && dot != 0) {
    base.resize(dot);
  }
  return base;
}

int Run(CWinApp& app, platform::Platform& platform) {
  app.m_pPlatform = &platform;
  app.m_strTitle = TitleFromModulePath(platform.desktop.moduleFileName());
  if (app.InitInstance()) {
    platform::Message message;
    while (platform.desktop.getMessage(message)) {
      platform.desktop.dispatchDialogMessage(platform::WindowHandle{}, message);
    }
  }
  return app.ExitInstance();
}

}  // namespace frame
