// The progress dialog of the service removal: it starts the removal by
// itself, names each service while it is removed, and closes itself.
#pragma once

#include "frame/dialog.h"
#include "services/remove_services.h"

namespace services {

// What became of the progress dialog's run.
struct ProgressDialogRun {
  // Nonzero when the dialog could not be created.
  platform::Error createError = platform::kErrorSuccess;
  // False when it could not be created or its modal loop ended before the
  // removal ran: the services are then removed without it.
  bool removedServices = false;
};

}  // namespace services

class CRemoveServicesDlg : public frame::CDialog {
 public:
  // The watch hears of each service the dialog removes.
  explicit CRemoveServicesDlg(frame::CWinApp& app,
                              services::RemovalWatch watch = {});

  // Once DoModal has returned: whether the dialog could be created, and
  // whether it removed the services (not when its modal loop ended before
  // the removal ran).
  services::ProgressDialogRun Outcome() const {
    return {CreateError(), m_bServicesRemoved};
  }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnPaint() override;
  platform::IconHandle OnQueryDragIcon() override { return m_hIcon; }

 private:
  platform::IconHandle m_hIcon;
  services::RemovalWatch m_watch;
  bool m_bServicesRemoved = false;
};
