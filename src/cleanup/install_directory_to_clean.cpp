#include "cleanup/install_directory_to_clean.h"

#include <string>
#include <string_view>

#include "product/constants.h"
#include "report/report_text.h"

namespace cleanup {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// "X:\..." or "\\server\...": the two forms that name a place without a
// current directory. After "\\", a '?' or '.' starts a device path.
bool IsAbsolute(std::u16string_view path) {
  if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == u':' &&
      IsSeparator(path[2])) {
    return true;
  }
  return path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) &&
         !IsSeparator(path[2]) && path[2] != u'?' && path[2] != u'.';
}

// The long-path form of a full path, or nothing for a root: "C:\" or
// "\\server\share" (or a server without a share) leaves nothing below it.
std::optional<std::u16string> LongForm(std::u16string full) {
  while (!full.empty() && full.back() == u'\\') {
    full.pop_back();
  }
  if (full.size() > 3 && IsDriveLetter(full[0]) && full[1] == u':' &&
      full[2] == u'\\') {
    return product::kLongPathPrefix + full;
  }
  if (full.size() < 2 || full[0] != u'\\' || full[1] != u'\\') {
    return std::nullopt;
  }
  const std::size_t serverEnd = full.find(u'\\', 2);
  const std::size_t shareEnd = serverEnd == std::u16string::npos
                                   ? std::u16string::npos
                                   : full.find(u'\\', serverEnd + 1);
  if (shareEnd == std::u16string::npos || serverEnd == 2 ||
      shareEnd == serverEnd + 1) {
    return std::nullopt;
  }
  return product::kLongUncPrefix + full.substr(2);
}

// The directory to clean, or why it must not be cleaned (after "skipped: "
// and the path in the report).
struct Resolution {
  std::optional<std::u16string> directory;
  std::string why;
};

Resolution Resolve(platform::Files& files, const report::Report& report,
                   std::u16string_view installPath) {
  if (!IsAbsolute(installPath)) {
    return {std::nullopt, "is not an absolute path"};
  }
  std::u16string full;
  const platform::Error resolved =
      files.getFullPathName(std::u16string(installPath), full);
  if (resolved != platform::kErrorSuccess) {
    return {std::nullopt, "could not be resolved " + report.inParens(resolved)};
  }
  std::optional<std::u16string> directory = LongForm(std::move(full));
  if (!directory) {
    return {std::nullopt,
            "is a drive's or a share's root, as Windows resolves it"};
  }
  return {std::move(directory), {}};
}

}  // namespace

std::optional<std::u16string> InstallDirectoryToClean(
    platform::Files& files, report::Report& report,
    std::u16string_view installPath) {
  const std::string line = "Install directory cleanup: skipped: ";
  if (installPath.empty()) {
    report.line(line + "no install directory");
    return std::nullopt;
  }
  Resolution resolution = Resolve(files, report, installPath);
  if (!resolution.directory) {
    report.line(line + "\"" + report::Utf8(installPath) + "\" " +
                resolution.why);
  }
  return std::move(resolution.directory);
}

bool IsRootPath(const std::u16string& longPath) {
  const std::u16string_view unc(product::kLongUncPrefix);
  const std::u16string_view local(product::kLongPathPrefix);
  std::u16string full = longPath;
  if (full.rfind(unc, 0) == 0) {
    full = u"\\\\" + full.substr(unc.size());
  } else if (full.rfind(local, 0) == 0) {
    full = full.substr(local.size());
  }
  return !LongForm(std::move(full));
}

}  // namespace cleanup
