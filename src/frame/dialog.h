// Modal dialogs of the small framework: a dialog created from a template,
// run in the frame's own modal loop, its messages routed to On... handlers.
#pragma once

#include <cstdint>

#include "frame/app.h"
#include "platform/desktop.h"

namespace frame {

class CDialog : public platform::DialogProcedure {
 public:
  CDialog(CWinApp& app, std::uint16_t templateId);
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;
  virtual ~CDialog() = default;

  // Creates the dialog (no parent), runs its modal loop until EndDialog,
  // hides and destroys the window. Returns the EndDialog result, or -1 when
  // the dialog could not be created or the loop met a quit request.
  std::intptr_t DoModal();
  // DoModal with this dialog as the application's main window while it
  // runs: the window's destruction clears it, and a dialog that never got
  // a window is not left behind as one either.
  std::intptr_t DoModalAsMainWindow();
  // The error of the last DoModal's window creation; 0 when it was created.
  platform::Error CreateError() const { return m_nCreateError; }
  void EndDialog(int result);

  platform::WindowHandle m_hWnd;

 protected:
  virtual bool OnInitDialog() { return true; }
  // Base OK and Cancel handling: end with IDOK or IDCANCEL.
  virtual void OnOK() { EndDialog(platform::kIdOk); }
  virtual void OnCancel() { EndDialog(platform::kIdCancel); }
  // Returns false to leave painting to the platform's default.
  virtual bool OnPaint() { return false; }
  virtual platform::IconHandle OnQueryDragIcon() { return {}; }

  CWinApp& App() const { return m_app; }
  platform::Desktop& Desktop() const { return m_app.GetPlatform().desktop; }

 private:
  std::intptr_t onDialogMessage(platform::WindowHandle dialog,
                                std::uint32_t message, std::uintptr_t wParam,
                                std::intptr_t lParam) final;
  std::intptr_t HandleInitDialog();
  bool OnCommand(std::uint32_t commandId);
  void OnNcDestroy();
  void CenterInWorkArea();
  void RunModalLoop();

  CWinApp& m_app;
  std::uint16_t m_nIDTemplate;
  bool m_bCentre = false;  // the template asks the frame to centre it
  bool m_bEnded = false;
  std::intptr_t m_nModalResult = -1;
  platform::Error m_nCreateError = platform::kErrorSuccess;
};

}  // namespace frame
