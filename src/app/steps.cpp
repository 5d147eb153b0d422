#include "app/steps.h"

#include "cleanup/open_install_directory.h"
#include "launch/build_uninstall_command.h"
#include "registry/install_path.h"
#include "registry/remove_product_registry.h"
#include "services/programs_in_directory.h"

namespace app {
namespace {

bool AnyAccepted(const services::DeletionsAccepted& accepted) {
  for (const bool deletion : accepted) {
    if (deletion) {
      return true;
    }
  }
  return false;
}

}  // namespace

WindowsDirectory ReadWindowsDirectory(platform::Files& files) {
  WindowsDirectory windows;
  const std::uint32_t length = files.getWindowsDirectory(
      windows.path, product::kWindowsDirectoryCapacity);
  if (length >= product::kWindowsDirectoryCapacity) {
    windows.path[0] = u'\0';  // did not fit: nothing was written
  }
  return windows;
}

void CallSetupLibrary(platform::SetupLibrary& library, report::Report& report) {
  library.callEntry101();
  report.Line(std::string("Setup library ") + product::kSetupLibraryName +
              ": the product's own uninstall entry (ordinal " +
              std::to_string(product::kSetupLibraryEntryOrdinal) +
              ") called; it returned");
}

InstallDirectoryRead FindInstallDirectory(
    platform::Platform& platform, report::Report& report,
    const services::DeletionsAccepted& accepted) {
  InstallDirectoryRead directory;
  directory.views = registry::ViewsToRead(platform.systemInfo);
  directory.read = registry::ReadInstallPath(
      platform.registry, platform.systemInfo, report,
      {directory.views, AnyAccepted(accepted)}, directory.path, directory.view);
  return directory;
}

Cleaned CleanInstallDirectory(platform::Platform& platform,
                              report::Report& report,
                              const InstallDirectoryRead& directory,
                              bool deleteAtRestart) {
  Cleaned cleaned;
  cleaned.directory = cleanup::OpenInstallDirectory(
      {platform.files, platform.registry, platform.systemInfo}, report,
      directory.path);
  if (cleaned.directory) {
    cleaned.kept = cleanup::CleanInstallDirectory(
        platform.files, platform.clock, report, *cleaned.directory,
        {deleteAtRestart ? cleanup::InUse::kAtRestart : cleanup::InUse::kKept,
         &platform.systemInfo, &platform.registry});
    cleaned.places = cleanup::ShownPlaces(*cleaned.directory);
    cleaned.pending =
        FindPendingBelow(platform, report, cleaned.directory->path.Long());
  }
  return cleaned;
}

Launched StartOutsideUninstaller(platform::Platform& platform,
                                 report::Report& report,
                                 const WindowsDirectory& windows,
                                 const InstallDirectoryRead& directory,
                                 Cleaned& cleaned,
                                 std::optional<std::uint32_t> waitMinutes) {
  // The initial text "Path" is never run: no command without a read path.
  const launch::CommandBuild build =
      directory.read == registry::InstallPath::kRead
          ? launch::BuildUninstallCommand(platform.desktop, windows.path,
                                          directory.path)
          : launch::CommandBuild(launch::NoCommand::kNoInstallPath);
  platform.clock.sleep(product::kPauseBeforeLaunchMs);
  // What still runs from the install directory as the outside uninstaller
  // starts, after the pause that let a closed window's program end.
  Launched launched;
  launched.programs = services::ProgramsLine(platform, report, cleaned.places);
  launch::LogDirectory log;
  if (cleaned.directory) {
    log = {&cleaned.directory->opened, cleaned.directory->openError};
  }
  launched.start = launch::StartOutsideUninstaller(
      {platform.processes, platform.files, platform.systemInfo, platform.clock},
      report, build, log, waitMinutes);
  if (cleaned.directory) {
    cleaned.directory->opened.reset();  // also where no log was looked for
  }
  return launched;
}

void RemoveRegistry(platform::Platform& platform, report::Report& report,
                    const InstallDirectoryRead& directory,
                    const KeptForNextRun& kept) {
  registry::RemoveProductRegistry(
      platform.registry, report,
      {directory.views,
       kept.installPath ? std::optional(directory.view) : std::nullopt});
}

}  // namespace app
