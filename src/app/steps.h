// The uninstall's steps as the sequence calls them, each one call that
// writes its own report lines and returns what the run branches on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/kept_for_next_run.h"
#include "app/uninstall_state.h"
#include "launch/outside_uninstaller.h"
#include "platform/platform.h"
#include "product/constants.h"
#include "report/report.h"
#include "services/programs_in_directory.h"
#include "services/remove_services.h"

namespace app {

// The Windows directory, where the outside uninstaller lives; empty text
// when it does not fit its buffer. It is read wide, as every text on the
// way to the uninstaller's start: no code page stands between the system's
// path and the one started.
struct WindowsDirectory {
  char16_t path[product::kWindowsDirectoryCapacity] = {};
};
[[nodiscard]] WindowsDirectory ReadWindowsDirectory(platform::Files& files);

// Calls the product's own uninstall entry in the setup library.
void CallSetupLibrary(platform::SetupLibrary& library, report::Report& report);

// Reads the agent's install directory from the registry, in the views
// this system has, a service whose deletion was accepted telling that the
// agent is installed.
[[nodiscard]] InstallDirectoryRead FindInstallDirectory(
    platform::Platform& platform, report::Report& report,
    const services::DeletionsAccepted& accepted);

// Cleans the install directory read (never a drive's or share's root, nor
// a path that is not full): its LOG and DRINFO trees and scratch files;
// then what is pending there for the next restart.
[[nodiscard]] Cleaned CleanInstallDirectory(
    platform::Platform& platform, report::Report& report,
    const InstallDirectoryRead& directory, bool deleteAtRestart);

// After the pause that lets a closed window's program end, writes what
// still runs from the install directory, then starts the outside
// uninstaller from the Windows directory with the install directory read
// (none when it was not read, none while one runs, none without its log in
// the cleaned directory, whose handle it then closes), to be waited for
// with waitMinutes. Returns what still runs there and the start.
struct Launched {
  services::ProgramsSeen programs = services::ProgramsSeen::kNotLookedFor;
  launch::OutsideStart start;
};
[[nodiscard]] Launched StartOutsideUninstaller(
    platform::Platform& platform, report::Report& report,
    const WindowsDirectory& windows, const InstallDirectoryRead& directory,
    Cleaned& cleaned, std::optional<std::uint32_t> waitMinutes);

// Removes the agent's registry configuration and its product entry, all
// but what is kept for the next run.
void RemoveRegistry(platform::Platform& platform, report::Report& report,
                    const InstallDirectoryRead& directory,
                    const KeptForNextRun& kept);

}  // namespace app
