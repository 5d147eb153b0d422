/*
 * Names the summary file after the report and writes it. SummaryFilePath works on the text of the
 * path alone and touches no disk; WriteSummaryFile creates, fills and closes the file within one
 * call. Neither keeps any state between calls.
 */
#include "report/summary_file.h"

#include <cstdint>

#include "platform/handles.h"
#include "product/constants.h"
#include "report/create_report_file.h"

namespace report {
namespace {

char16_t Lower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool EndsWithReportExtension(const std::u16string& path) {
  const std::u16string_view extension = product::kReportNameExtension;
  // A shorter path would make the unsigned subtraction below wrap around to a huge index.
  if (path.size() < extension.size()) {
    return false;
  }
  const std::size_t from = path.size() - extension.size();
  for (std::size_t i = 0; i < extension.size(); ++i) {
    if (Lower(path[from + i]) != Lower(extension[i])) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::u16string SummaryFilePath(const std::u16string& reportPath) {
  const std::u16string_view extension = product::kReportNameExtension;
  std::u16string path = reportPath;
  // Only the last extension goes: "u.log.log" becomes "u.log.json".
  if (EndsWithReportExtension(path)) {
    path.resize(path.size() - extension.size());
  }
  return path + product::kSummaryFileExtension;
}

platform::Error WriteSummaryFile(platform::NewFiles& files,
                                 const std::u16string& path,
                                 std::string_view text) {
  platform::FileOwner file(files);
  const platform::Error created = CreateNewFile(files, path, file);
  if (created != platform::kErrorSuccess) {
    return created;
  }
  const auto size = static_cast<std::uint32_t>(text.size());
  std::uint32_t written = 0;
  const platform::Error error =
      files.writeFile(file.get(), text.data(), size, written);
  // The write's own error is returned before the count is looked at, so a short count becomes
  // kErrorDiskFull only when the call itself succeeded.
  if (error != platform::kErrorSuccess) {
    return error;
  }
  return written == size ? platform::kErrorSuccess : platform::kErrorDiskFull;
}

}  // namespace report
