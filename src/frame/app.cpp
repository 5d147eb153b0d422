/*
 * Carries an application object from start-up to its exit status and gives its message boxes their
 * caption and owner. Run stores the platform and title before InitInstance, because AfxMessageBox
 * uses both and start-up code may already call it.
 */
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

std::u16string TitleFromModulePath(std::u16string_view modulePath) {
  const std::size_t slash = modulePath.find_last_of(u"\\/");
  std::u16string_view base = slash == std::u16string_view::npos
                                 ? modulePath
                                 : modulePath.substr(slash + 1);
  const std::size_t dot = base.find_last_of(u'.');
  // Only the last extension goes: "Setup.1.exe" gives "Setup.1". A leading dot is kept, so ".exe"
  // does not become an empty title.
  if (dot != std::u16string_view::npos && dot != 0) {
    base = base.substr(0, dot);
  }
  return std::u16string(base);
}

namespace {

// The executable's base name in the ANSI code page, for the message box's
// caption; empty when the path cannot be read.
std::string ApplicationTitle(platform::SystemInfo& system) {
  std::u16string path;
  std::string title;
  if (system.getModuleFileName(path) == platform::kErrorSuccess) {
    system.wideCharToMultiByte(platform::kCpAcp, TitleFromModulePath(path),
                               title);
  }
  return title;
}

}  // namespace

int Run(CWinApp& app, platform::Platform& platform) {
  app.m_pPlatform = &platform;
  app.m_strTitle = ApplicationTitle(platform.systemInfo);
  if (app.InitInstance()) {
    platform::Message message;
    // Ends on a quit request, such as the one CDialog::OnNcDestroy posts when the main window is
    // destroyed.
    while (platform.desktop.getMessage(message)) {
      platform.desktop.dispatchDialogMessage(platform::WindowHandle{}, message);
    }
  }
  // Runs even when InitInstance returned false, so the exit status has one source.
  return app.ExitInstance();
}

}  // namespace frame
