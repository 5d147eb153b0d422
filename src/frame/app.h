// The application object of the small framework: the one object the entry
// point runs, its start-up and exit hooks, its main window and title, and
// the message box every part of the program reports through.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace frame {

class CDialog;

class CWinApp {
 public:
  CWinApp() = default;
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp() = default;

  // Start-up hook. Returning false skips the main message loop.
  virtual bool InitInstance() { return true; }
  // Exit hook; its result is the process exit status: the wParam of the
  // last message a message loop of the frame handled (0 when none ran).
  virtual int ExitInstance();

  // Routes a command of the application: the help command goes to the
  // default help handler; anything else is not handled.
  bool OnCmdMsg(std::uint32_t commandId);
  // The default help handler. The program ships no help file, so there is
  // nothing for it to open.
  virtual void OnHelp() {}

  // The string resource as text, the application's title as
  // caption, owned by the main window.
  int AfxMessageBox(std::uint16_t promptId, std::uint32_t type);

  platform::Platform& GetPlatform() const { return *platform_; }
  const std::string& GetTitle() const { return title_; }
  void RecordMessage(const platform::Message& message) { m_msgCur = message; }

  CDialog* m_pMainWnd = nullptr;

 private:
  friend int Run(CWinApp& app, platform::Platform& platform);

  platform::Platform* platform_ = nullptr;
  std::string title_;
  platform::Message m_msgCur;
};

// The frame's main: attaches the platform, sets the title from the
// executable's base name, runs InitInstance and, only when it returns true,
// the main message loop; returns ExitInstance's result.
int Run(CWinApp& app, platform::Platform& platform);

// "C:\dir\Name.exe" -> "Name".
std::string TitleFromModulePath(const std::string& modulePath);

}  // namespace frame
