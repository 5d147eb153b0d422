// The first phase of the uninstall: the administration program is asked to
// close, then the services go under the progress dialog.
#include "app/uninstall_app.h"
#include "services/admin_window.h"
#include "services/remove_services_dlg.h"

bool CUninstallApp::RemoveServicesPhase() {
  platform::Platform& platform = GetPlatform();
  services::CloseAdminWindow(platform.desktop);

  CRemoveServicesDlg dialog(*this);
  m_pMainWnd = &dialog;
  dialog.DoModal();
  // The dialog's destruction clears the main window; a dialog that never
  // got a window must not be left behind as one either.
  if (m_pMainWnd == &dialog) {
    m_pMainWnd = nullptr;
  }
  return true;
}
