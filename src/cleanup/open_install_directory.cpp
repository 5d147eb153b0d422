#include "cleanup/open_install_directory.h"

#include <string>

#include "cleanup/entry_open.h"
#include "cleanup/same_path.h"
#include "cleanup/system_folders.h"
#include "report/report_text.h"

namespace cleanup {

namespace {

// The one line of a skipped cleanup: what was looked at, and why.
void Skipped(report::Report& report, const std::string& what,
             const std::string& why) {
  report.Line("Install directory cleanup: skipped: " + what + why);
}

std::string Quoted(std::u16string_view installPath) {
  std::string quoted = "\"";
  quoted += report::Utf8(installPath);
  quoted += '"';
  return quoted;
}

// The install path as Windows resolves it, or nothing (and the line) when
// its text already rules it out.
std::optional<paths::FullPath> Resolve(platform::Files& files,
                                       report::Report& report,
                                       std::u16string_view installPath) {
  if (installPath.empty()) {
    Skipped(report, "no install directory", "");
    return std::nullopt;
  }
  if (!paths::IsGivenFullPath(installPath)) {
    Skipped(report, Quoted(installPath), " is not an absolute path");
    return std::nullopt;
  }
  std::u16string full;
  const platform::Error resolved =
      files.getFullPathName(std::u16string(installPath), full);
  if (resolved != platform::kErrorSuccess) {
    Skipped(report, Quoted(installPath),
            " could not be resolved " + report.InParens(resolved));
    return std::nullopt;
  }
  std::optional<paths::FullPath> path = paths::FullPath::FromFull(full);
  if (!path || path->IsRoot()) {
    Skipped(report, Quoted(installPath),
            " is a drive's or a share's root, as Windows resolves it");
    return std::nullopt;
  }
  return path;
}

// Whether the open directory, every link on its way resolved, is below a
// root; if not, or where it leads cannot be read, the line says so.
bool LeadsBelowARoot(platform::Files& files, report::Report& report,
                     InstallDirectory& directory) {
  std::u16string final;
  const platform::Error error =
      files.getFinalPathNameByHandle(directory.opened.get(), final);
  const std::string shown = report::Utf8(directory.path.Shown());
  if (error != platform::kErrorSuccess) {
    Skipped(report, shown,
            ": where it leads could not be read " + report.InParens(error));
    return false;
  }
  const std::optional<paths::FullPath> leads = paths::FullPath::FromLong(final);
  if (!leads || leads->IsRoot()) {
    Skipped(report, shown,
            " leads to " + report::Utf8(paths::ShownForm(final)) +
                ", a drive's or a share's root");
    return false;
  }
  directory.leadsTo = leads;
  return true;
}

// Whether the directory is one of the system's own folders, by its text or
// where it leads (when it opened); if so, the line names the folder.
bool IsSystemFolder(const Sources& sources, report::Report& report,
                    const InstallDirectory& directory) {
  const std::vector<SystemFolder> folders =
      SystemFolders(sources.files, sources.registry, sources.system);
  const std::u16string leadsTo =
      directory.leadsTo ? directory.leadsTo->Shown() : u"";
  const SystemFolder* folder = SystemFolderAt(
      sources.files, sources.system, folders, directory.path.Shown(), leadsTo);
  if (folder == nullptr) {
    return false;
  }
  const std::string shown = report::Utf8(directory.path.Shown());
  if (SamePath(sources.system, directory.path.Shown(), folder->path)) {
    Skipped(report, shown, " is " + folder->name + ", a folder of the system");
  } else {
    Skipped(report, shown,
            " leads to " + report::Utf8(folder->path) + ", " + folder->name +
                ", a folder of the system");
  }
  return true;
}

}  // namespace

std::vector<std::u16string> ShownPlaces(const InstallDirectory& directory) {
  std::vector<std::u16string> places{directory.path.Shown()};
  if (directory.leadsTo && directory.leadsTo->Shown() != places.front()) {
    places.push_back(directory.leadsTo->Shown());
  }
  return places;
}

std::optional<InstallDirectory> OpenInstallDirectory(
    const Sources& sources, report::Report& report,
    std::u16string_view installPath) {
  platform::Files& files = sources.files;
  std::optional<paths::FullPath> path = Resolve(files, report, installPath);
  if (!path) {
    return std::nullopt;
  }
  InstallDirectory directory{std::move(*path), platform::EntryOwner(files),
                             platform::kErrorSuccess, std::nullopt};
  directory.openError =
      OpenDirectoryByPath(files, directory.path, directory.opened);
  if (directory.openError == platform::kErrorSuccess &&
      !LeadsBelowARoot(files, report, directory)) {
    return std::nullopt;
  }
  if (IsSystemFolder(sources, report, directory)) {
    return std::nullopt;
  }
  return directory;
}

}  // namespace cleanup
