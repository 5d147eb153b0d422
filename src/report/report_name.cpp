#include "report/report_name.h"

#include "product/constants.h"
#include "report/report_text.h"

namespace report {

std::u16string ReportName(const platform::LocalTime& time,
                          std::uint32_t processId, unsigned attempt) {
  std::string stamp = Padded(time.year, 4);
  stamp += Padded(time.month, 2);
  stamp += Padded(time.day, 2);
  stamp += '-';
  stamp += Padded(time.hour, 2);
  stamp += Padded(time.minute, 2);
  stamp += Padded(time.second, 2);
  stamp += '-';
  stamp += std::to_string(processId);
  if (attempt > 0) {
    stamp += '-';
    stamp += std::to_string(attempt);
  }
  std::u16string name = product::kReportNamePrefix;
  name.append(stamp.begin(), stamp.end());  // ASCII only
  return name + product::kReportNameExtension;
}

}  // namespace report
