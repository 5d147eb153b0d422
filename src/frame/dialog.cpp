#include "frame/dialog.h"

namespace frame {

namespace {

std::uint32_t LowWord(std::uintptr_t value) {
  return static_cast<std::uint32_t>(value & 0xFFFFu);
}

// A template placed at 0,0 with none of the centring or absolute-position
// styles asks the frame to centre the dialog.
bool AsksForCentring(const platform::DialogTemplateHeader& header) {
  constexpr std::uint32_t kPlacingStyles =
      platform::kDsCenter | platform::kDsCenterMouse | platform::kDsAbsAlign;
  return header.x == 0 && header.y == 0 && (header.style & kPlacingStyles) == 0;
}

}  // namespace

CDialog::CDialog(CWinApp& app, std::uint16_t templateId)
    : m_app(app), m_nIDTemplate(templateId) {}

std::intptr_t CDialog::DoModalAsMainWindow() {
  m_app.m_pMainWnd = this;
  const std::intptr_t result = DoModal();
  if (m_app.m_pMainWnd == this) {
    m_app.m_pMainWnd = nullptr;
  }
  return result;
}

std::intptr_t CDialog::DoModal() {
  platform::Desktop& desktop = Desktop();
  m_bEnded = false;
  m_nModalResult = -1;
  // Read before the window exists: the dialog manager pushes a new
  // top-level dialog inside the work area, so its live position cannot tell.
  platform::DialogTemplateHeader header;
  m_bCentre = desktop.readDialogTemplate(m_nIDTemplate, header) ==
                  platform::kErrorSuccess &&
              AsksForCentring(header);
  platform::WindowHandle created;
  m_nCreateError = desktop.createDialog(m_nIDTemplate, platform::WindowHandle{},
                                        *this, created);
  if (m_nCreateError != platform::kErrorSuccess) {
    m_hWnd = {};
    return -1;
  }
  m_hWnd = created;
  RunModalLoop();
  desktop.hideWindow(m_hWnd);
  desktop.destroyWindow(m_hWnd);
  m_hWnd = {};
  return m_nModalResult;
}

void CDialog::RunModalLoop() {
  platform::Desktop& desktop = Desktop();
  while (!m_bEnded) {
    platform::Message message;
    if (!desktop.getMessage(message)) {
      // A quit request ends the loop and stays queued for whoever is next.
      desktop.postQuitMessage(static_cast<int>(message.wParam));
      m_nModalResult = -1;
      return;
    }
    desktop.dispatchDialogMessage(m_hWnd, message);
  }
}

void CDialog::EndDialog(int result) {
  m_bEnded = true;
  m_nModalResult = result;
}

std::intptr_t CDialog::onDialogMessage(platform::WindowHandle dialog,
                                       std::uint32_t message,
                                       std::uintptr_t wParam,
                                       std::intptr_t /*lParam*/) {
  switch (message) {
    case platform::kWmInitDialog:
      m_hWnd = dialog;
      return HandleInitDialog();
    case platform::kWmCommand:
      return OnCommand(LowWord(wParam)) ? 1 : 0;
    case platform::kWmPaint:
      return OnPaint() ? 1 : 0;
    case platform::kWmQueryDragIcon:
      return static_cast<std::intptr_t>(OnQueryDragIcon().value);
    case platform::kWmNcDestroy:
      OnNcDestroy();
      return 0;
    default:
      return 0;
  }
}

std::intptr_t CDialog::HandleInitDialog() {
  const bool result = OnInitDialog();
  if (m_bCentre) {
    CenterInWorkArea();
  }
  return result ? 1 : 0;
}

bool CDialog::OnCommand(std::uint32_t commandId) {
  if (commandId == static_cast<std::uint32_t>(platform::kIdOk)) {
    OnOK();
    return true;
  }
  if (commandId == static_cast<std::uint32_t>(platform::kIdCancel)) {
    OnCancel();
    return true;
  }
  return false;
}

// With no owner the dialog is centred in the work area of the screen, and
// kept inside it.
void CDialog::CenterInWorkArea() {
  platform::Desktop& desktop = Desktop();
  const platform::Rect window = desktop.getWindowRect(m_hWnd);
  const platform::Rect area = desktop.getWorkArea();
  const int x = area.left + (area.width() - window.width()) / 2;
  const int y = area.top + (area.height() - window.height()) / 2;
  desktop.moveWindow(m_hWnd, x < area.left ? area.left : x,
                     y < area.top ? area.top : y);
}

// The main window's destruction ends the application's message traffic:
// the main-window pointer is cleared and a quit request posted.
void CDialog::OnNcDestroy() {
  if (m_app.m_pMainWnd == this) {
    m_app.m_pMainWnd = nullptr;
    Desktop().postQuitMessage(0);
  }
}

}  // namespace frame
