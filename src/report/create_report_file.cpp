#include "report/create_report_file.h"

#include <functional>

#include "paths/full_path.h"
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

// Creates name(0), name(1), ... while the name is taken: the error of the
// last attempt, kErrorFileExists when every name was taken.
platform::Error CreateNew(platform::NewFiles& files,
                          const std::function<std::u16string(unsigned)>& name,
                          ReportFile& report) {
  platform::Error error = platform::kErrorFileExists;
  for (unsigned attempt = 0; attempt < product::kReportNameAttempts &&
                             error == platform::kErrorFileExists;
       ++attempt) {
    std::u16string path = name(attempt);
    error = CreateNewFile(files, path, report.file);
    if (error == platform::kErrorSuccess) {
      report.path = std::move(path);
    }
  }
  return error;
}

AskedPath CreateAsked(platform::NewFiles& files, const std::u16string& asked,
                      ReportFile& report) {
  if (!paths::IsGivenFullPath(asked)) {
    return {asked, AskedPath::Use::kNotFullPath};
  }
  const platform::Error error = CreateNew(
      files, [&](unsigned attempt) { return NameBeside(asked, attempt); },
      report);
  if (error == platform::kErrorSuccess) {
    return {asked, AskedPath::Use::kUsed};
  }
  if (error == platform::kErrorFileExists) {
    return {asked, AskedPath::Use::kAllTaken};
  }
  return {asked, AskedPath::Use::kFailed, error};
}

}  // namespace

platform::Error CreateNewFile(platform::NewFiles& files,
                              const std::u16string& path,
                              platform::FileOwner& file) {
  // CREATE_NEW never opens an existing name; with the reparse-point flag
  // not even a link's target is reached.
  return files.createFile(
      path.c_str(), platform::kGenericWrite, platform::kFileShareRead,
      platform::kCreateNew,
      platform::kFileAttributeNormal | platform::kFileFlagOpenReparsePoint,
      file.receive());
}

ReportFile CreateReportFile(platform::NewFiles& files,
                            const platform::LocalTime& time,
                            std::uint32_t processId,
                            const std::optional<std::u16string>& asked) {
  ReportFile report{platform::FileOwner(files), {}, {}};
  if (asked) {
    report.asked = CreateAsked(files, *asked, report);
    if (report.asked->use == AskedPath::Use::kUsed) {
      return report;
    }
  }
  const std::u16string directory = TempDirectory(files);
  if (!directory.empty()) {
    CreateNew(
        files,
        [&](unsigned attempt) {
          return directory + ReportName(time, processId, attempt);
        },
        report);
  }
  return report;
}

}  // namespace report
