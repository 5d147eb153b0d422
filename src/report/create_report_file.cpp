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

// Whether what the handle writes to is a file on a disk.
bool IsDiskFile(platform::NewFiles& files, const platform::FileOwner& file) {
  std::uint32_t type = platform::kFileTypeUnknown;
  return files.getFileType(file.get(), type) == platform::kErrorSuccess &&
         type == platform::kFileTypeDisk;
}

AskedPath CreateAsked(platform::NewFiles& files,
                      const platform::LocalTime& time, std::uint32_t processId,
                      const AskedPlace& place, ReportFile& report) {
  const std::u16string& asked = place.asked;
  if (place.kind == AskedPlace::Kind::kRefused) {
    return {asked, AskedPath::Use::kRefused, platform::kErrorSuccess,
            place.reason};
  }
  if (!paths::IsGivenFullPath(place.where)) {
    return {asked, AskedPath::Use::kNotFullPath, platform::kErrorSuccess, {}};
  }
  const platform::Error error =
      place.kind == AskedPlace::Kind::kDirectory
          ? CreateNew(
                files,
                [&](unsigned attempt) {
                  return place.where + ReportName(time, processId, attempt);
                },
                report)
          : CreateNew(
                files,
                [&](unsigned attempt) {
                  return NameBeside(place.where, attempt);
                },
                report);
  if (error == platform::kErrorSuccess && !IsDiskFile(files, report.file)) {
    report.file.reset();
    report.path.clear();
    return {asked, AskedPath::Use::kNoDiskFile, platform::kErrorSuccess, {}};
  }
  if (error == platform::kErrorSuccess) {
    return {asked,
            place.kind == AskedPlace::Kind::kDirectory
                ? AskedPath::Use::kInDirectory
                : AskedPath::Use::kUsed,
            platform::kErrorSuccess,
            {}};
  }
  if (error == platform::kErrorFileExists) {
    return {asked, AskedPath::Use::kAllTaken, platform::kErrorSuccess, {}};
  }
  return {asked, AskedPath::Use::kFailed, error, {}};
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
                            const std::optional<AskedPlace>& asked) {
  ReportFile report{platform::FileOwner(files), {}, {}};
  if (asked) {
    report.asked = CreateAsked(files, time, processId, *asked, report);
    if (report.asked->use == AskedPath::Use::kUsed ||
        report.asked->use == AskedPath::Use::kInDirectory) {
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
