// The application object of the small framework: the one object the entry
// point runs, its start-up and exit hooks, its main window and title, the
// process exit status, and the message box every part of the program
// reports through.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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
  // Exit hook; its result is the process exit status.
  virtual int ExitInstance() { return m_nExitStatus; }

  // The string resource as text, the application's title as caption, owned
  // by the main window (none when there is no main window).
  int AfxMessageBox(std::uint16_t promptId, std::uint32_t type);

  platform::Platform& GetPlatform() const { return *m_pPlatform; }
  const std::string& GetTitle() const { return m_strTitle; }

  CDialog* m_pMainWnd = nullptr;

 protected:
  // What ExitInstance returns: 0 unless the application decides otherwise.
  int m_nExitStatus = 0;

 private:
  friend int Run(CWinApp& app, platform::Platform& platform);

  platform::Platform* m_pPlatform = nullptr;
  std::string m_strTitle;
};

// The frame's main: attaches the platform, sets the title from the
// executable's base name, runs InitInstance and, only when it returns true,
// the main message loop; returns ExitInstance's result.
int Run(CWinApp& app, platform::Platform& platform);

// "C:\dir\Name.exe" -> "Name". Taken from the wide path, where no
// character of a name can be mistaken for a backslash.
std::u16string TitleFromModulePath(std::u16string_view modulePath);

}  // namespace frame
