// The progress dialog of the service removal: it starts the removal by
// itself, names each service while it is removed, and closes itself.
#pragma once

#include "frame/dialog.h"
#include "report/report.h"
#include "services/remove_services.h"

class CRemoveServicesDlg : public frame::CDialog {
 public:
  // Each service the dialog removes is written to the report.
  CRemoveServicesDlg(frame::CWinApp& app, report::Report& report);

  // Once DoModal has returned: whether the dialog removed the services (not
  // when it could not be created or its modal loop ended before the
  // removal ran, and then they must still be removed without it).
  [[nodiscard]] bool ServicesRemoved() const { return m_bServicesRemoved; }
  // Which deletions were accepted, once the services were removed.
  [[nodiscard]] const services::DeletionsAccepted& DeletionsAccepted() const {
    return m_accepted;
  }
  // The report's line for the dialog's run: shown, or could not be created
  // or ended early, and the services removed without it.
  void WriteOutcome() const;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnPaint() override;
  platform::IconHandle OnQueryDragIcon() override { return m_hIcon; }

 private:
  platform::IconHandle m_hIcon;
  report::Report& m_report;
  bool m_bServicesRemoved = false;
  services::DeletionsAccepted m_accepted{};
};
