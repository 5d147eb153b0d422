// The progress dialog of the service removal: it starts the removal by
// itself, names each service while it is removed, and closes itself.
#pragma once

#include "frame/dialog.h"

class CRemoveServicesDlg : public frame::CDialog {
 public:
  explicit CRemoveServicesDlg(frame::CWinApp& app);

  // True once the dialog has removed the services: false when it could not
  // be created or its modal loop ended before the removal ran.
  bool ServicesRemoved() const { return m_bServicesRemoved; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnPaint() override;
  platform::IconHandle OnQueryDragIcon() override { return m_hIcon; }

 private:
  platform::IconHandle m_hIcon;
  bool m_bServicesRemoved = false;
};
