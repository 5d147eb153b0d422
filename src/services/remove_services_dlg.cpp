#include "services/remove_services_dlg.h"

#include <string>
#include <utility>

#include "product/resource_ids.h"
#include "services/remove_services.h"

CRemoveServicesDlg::CRemoveServicesDlg(frame::CWinApp& app,
                                       services::RemovalWatch watch)
    : frame::CDialog(app, IDD_REMOVE_SERVICES),
      m_hIcon(app.GetPlatform().desktop.loadIcon(IDR_MAINFRAME)),
      m_watch(std::move(watch)) {}

// Sets the icons and queues the OK command, so the removal starts as soon
// as the modal loop runs, with no input from the user.
bool CRemoveServicesDlg::OnInitDialog() {
  frame::CDialog::OnInitDialog();
  platform::Desktop& desktop = Desktop();
  const auto icon = static_cast<std::intptr_t>(m_hIcon.value);
  desktop.sendMessage(m_hWnd, platform::kWmSetIcon, platform::kIconBig, icon);
  desktop.sendMessage(m_hWnd, platform::kWmSetIcon, platform::kIconSmall, icon);
  desktop.postMessage(m_hWnd, platform::kWmCommand,
                      static_cast<std::uintptr_t>(platform::kIdOk), 0);
  return true;
}

// Removes each service of the table, its shown name in the label meanwhile,
// then ends the dialog. The removal pumps no messages, so the dialog is
// painted before each service is touched: otherwise nothing of it but its
// background would show while the service stops.
void CRemoveServicesDlg::OnOK() {
  platform::Desktop& desktop = Desktop();
  const platform::WindowHandle label =
      desktop.getDlgItem(m_hWnd, IDC_SERVICE_NAME);
  services::RemovalWatch watch = m_watch;
  watch.before = [&](const product::ServiceEntry& row) {
    const std::string shown = desktop.loadString(row.displayStringId);
    desktop.setWindowText(label, shown.c_str());
    desktop.updateWindow(m_hWnd);
    if (m_watch.before) {
      m_watch.before(row);
    }
  };
  services::RemoveServices(App(), watch);
  m_bServicesRemoved = true;
  frame::CDialog::OnOK();
}

// Minimised, the dialog shows its icon centred in the client area;
// otherwise painting is left to the platform.
bool CRemoveServicesDlg::OnPaint() {
  platform::Desktop& desktop = Desktop();
  if (!desktop.isIconic(m_hWnd)) {
    return false;
  }
  const platform::DeviceContext dc = desktop.beginPaint(m_hWnd);
  desktop.sendMessage(m_hWnd, platform::kWmIconEraseBkgnd,
                      static_cast<std::uintptr_t>(dc.value), 0);
  const int iconWidth = desktop.getSystemMetrics(platform::kSmCxIcon);
  const int iconHeight = desktop.getSystemMetrics(platform::kSmCyIcon);
  const platform::Rect client = desktop.getClientRect(m_hWnd);
  const int x = (client.width() - iconWidth + 1) / 2;
  const int y = (client.height() - iconHeight + 1) / 2;
  desktop.drawIcon(dc, x, y, m_hIcon);
  desktop.endPaint(m_hWnd);
  return true;
}
