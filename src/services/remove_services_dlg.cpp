#include "services/remove_services_dlg.h"

#include <string>

#include "product/resource_ids.h"
#include "product/service_table.h"
#include "services/remove_service.h"

CRemoveServicesDlg::CRemoveServicesDlg(frame::CWinApp& app,
                                       report::Report& report)
    : frame::CDialog(app, IDD_REMOVE_SERVICES),
      m_hIcon(app.GetPlatform().desktop.loadIcon(IDR_MAINFRAME)),
      m_report(report) {}

void CRemoveServicesDlg::WriteOutcome() const {
  if (m_bServicesRemoved) {
    m_report.Line(
        "Progress dialog: shown while the services were removed; closed "
        "itself");
  } else if (CreateError() != platform::kErrorSuccess) {
    m_report.Line("Progress dialog: could not be created " +
                  m_report.InParens(CreateError()) +
                  "; the services are removed without it");
  } else {
    m_report.Line(
        "Progress dialog: ended before it removed the services; they are "
        "removed without it");
  }
}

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
  for (std::size_t i = 0; i < product::ServiceTable.size(); ++i) {
    const product::ServiceEntry& row = product::ServiceTable[i];
    const std::string shown = desktop.loadString(row.displayStringId);
    desktop.setWindowText(label, shown.c_str());
    desktop.updateWindow(m_hWnd);
    m_accepted[i] = services::RemoveService(App(), m_report, row.serviceName);
  }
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
