/*
 * Builds the report's file name from start time and process id, and varies a name by attempt
 * number; both are plain string work that never looks at the disk.
 */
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

std::u16string NameBeside(const std::u16string& path, unsigned attempt) {
  if (attempt == 0) {
    return path;
  }
  const std::size_t name = path.find_last_of(u"\\/");
  const std::size_t nameStart = name == std::u16string::npos ? 0 : name + 1;
  // A dot counts only within the last component: in "C:\a.b\log" it lies before nameStart, so
  // attempt 1 gives "C:\a.b\log-1".
  std::size_t dot = path.find_last_of(u'.');
  if (dot == std::u16string::npos || dot < nameStart) {
    dot = path.size();
  }
  const std::string number = std::to_string(attempt);  // ASCII
  std::u16string beside = path.substr(0, dot);
  beside += u'-';
  beside.append(number.begin(), number.end());
  // Copies the extension with its dot; without one, dot equals the size and nothing is added.
  beside.append(path, dot);
  return beside;
}

}  // namespace report
