#include "report/create_report_file.h"

#include "product/constants.h"
#include "report/report_name.h"

namespace report {
namespace {

// The temporary directory ending in a backslash; empty when there is none.
std::u16string TempDirectory(platform::NewFiles& files) {
  std::u16string directory;
  if (files.getTempPath(directory) != platform::kErrorSuccess ||
      directory.empty()) {
    return {};
  }
  if (directory.back() != u'\\') {
    directory += u'\\';
  }
  return directory;
}

}  // namespace

ReportFile CreateReportFile(platform::NewFiles& files,
                            const platform::LocalTime& time,
                            std::uint32_t processId) {
  ReportFile report{platform::FileOwner(files), {}};
  const std::u16string directory = TempDirectory(files);
  if (directory.empty()) {
    return report;
  }
  for (unsigned attempt = 0; attempt < product::kReportNameAttempts;
       ++attempt) {
    std::u16string path = directory + ReportName(time, processId, attempt);
    // CREATE_NEW never opens an existing name; with the reparse-point flag
    // not even a link's target is reached.
    const platform::Error error = files.createFile(
        path.c_str(), platform::kGenericWrite, platform::kFileShareRead,
        platform::kCreateNew,
        platform::kFileAttributeNormal | platform::kFileFlagOpenReparsePoint,
        report.file.receive());
    if (error == platform::kErrorSuccess) {
      report.path = std::move(path);
      return report;
    }
    if (error != platform::kErrorFileExists) {
      break;
    }
  }
  return report;
}

}  // namespace report
