#include "app/pending_found.h"

#include <cstddef>

#include "cleanup/pending_deletions.h"
#include "paths/full_path.h"
#include "report/report_text.h"

namespace app {
namespace {

// How many of the pending deletions the line names; the rest are counted.
constexpr std::size_t kNamedInLine = 3;

constexpr const char* kLineStart =
    "Deletions pending at the next restart in the install directory: ";

}  // namespace

PendingFound FindPendingBelow(platform::Platform& platform,
                              report::Report& report,
                              const std::u16string& directory) {
  PendingFound found;
  std::vector<std::u16string> all;
  found.error = cleanup::ReadPendingDeletions(platform.registry, all);
  if (found.error != platform::kErrorSuccess) {
    report.Line(kLineStart + std::string("unknown ") +
                report.InParens(found.error));
    return found;
  }
  found.paths = cleanup::PendingBelow(platform.systemInfo, all, directory);
  if (found.paths.empty()) {
    return found;
  }
  std::string line = kLineStart + std::to_string(found.paths.size());
  for (std::size_t i = 0; i < found.paths.size() && i < kNamedInLine; ++i) {
    line +=
        (i == 0 ? ": " : ", ") + report::Utf8(paths::ShownForm(found.paths[i]));
  }
  if (found.paths.size() > kNamedInLine) {
    line +=
        " and " + std::to_string(found.paths.size() - kNamedInLine) + " more";
  }
  report.Line(line);
  return found;
}

std::optional<std::size_t> PendingCount(
    const std::optional<PendingFound>& found) {
  if (!found) {
    return 0;
  }
  if (found->error != platform::kErrorSuccess) {
    return std::nullopt;
  }
  return found->paths.size();
}

}  // namespace app
