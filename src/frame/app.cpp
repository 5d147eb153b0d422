#include "frame/app.h"

#include "frame/dialog.h"
#include "product/resource_ids.h"

namespace frame {

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

bool CWinApp::OnCmdMsg(std::uint32_t commandId) {
  if (commandId == ID_HELP) {
    OnHelp();
    return true;
  }
  return false;
}

int CWinApp::AfxMessageBox(std::uint16_t promptId, std::uint32_t type) {
  platform::Desktop& desktop = platform_->desktop;
  const std::string text = desktop.loadString(promptId);
  const platform::WindowHandle owner =
      m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : platform::WindowHandle{};
  return desktop.messageBox(owner, text.c_str(), title_.c_str(), type);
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
  app.platform_ = &platform;
  app.title_ = TitleFromModulePath(platform.desktop.moduleFileName());
  if (app.InitInstance()) {
    platform::Message message;
    while (platform.desktop.getMessage(message)) {
      app.RecordMessage(message);
      platform.desktop.dispatchDialogMessage(platform::WindowHandle{}, message);
    }
    app.RecordMessage(message);
  }
  return app.ExitInstance();
}

}  // namespace frame
