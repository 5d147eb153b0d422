#include "cleanup/at_restart.h"

#include "cleanup/changeable_by.h"
#include "cleanup/entry_open.h"
#include "cleanup/pending_deletions.h"
#include "paths/full_path.h"
#include "platform/handles.h"
#include "report/report_text.h"

namespace cleanup {

namespace {

// A place as the kept line names it: below the install directory (top) by
// its path from there ("LOG\a"), the install directory by its full path.
std::u16string Relative(const std::u16string& path, const std::u16string& top) {
  if (path.size() > top.size() + 1) {
    return path.substr(top.size() + 1);
  }
  return paths::ShownForm(path);
}

}  // namespace

AtRestart::AtRestart(const AtRestartSources& sources, InUse inUse)
    : sources_(sources), inUse_(inUse) {}

const std::vector<std::u16string>& AtRestart::Trusted() {
  if (!trusted_) {
    std::u16string runAccount;
    if (sources_->system.getTokenUser(runAccount) != platform::kErrorSuccess) {
      runAccount.clear();  // then only the system's own accounts
    }
    trusted_ = TrustedAccounts(runAccount);
  }
  return *trusted_;
}

std::string AtRestart::CheckOne(platform::EntryHandle handle,
                                const std::u16string& path,
                                const std::u16string& top, bool entry) {
  platform::SecurityInfo info;
  const platform::Error error = sources_->files.getSecurityInfo(
      handle,
      platform::kOwnerSecurityInformation | platform::kDaclSecurityInformation,
      info);
  const std::string place = report::Utf8(Relative(path, top));
  if (error != platform::kErrorSuccess) {
    return place + " could not be checked " + sources_->report.InParens(error);
  }
  const std::u16string who = ChangeableBy(
      info, entry ? Role::kEntry : Role::kDirectoryOnPath, Trusted());
  return who.empty() ? std::string()
                     : place + " can be changed by " + report::Utf8(who);
}

std::string AtRestart::Steering(const PlacesOnPath& places,
                                platform::EntryHandle entry,
                                const std::u16string& path) {
  const std::u16string& top = places.front().path;
  for (const OpenPlace& place : places) {
    std::string steering = CheckOne(place.handle, place.path, top, false);
    if (!steering.empty()) {
      return steering;
    }
  }
  return CheckOne(entry, path, top, true);
}

platform::Error AtRestart::Schedule(const std::u16string& path) {
  if (!pending_) {
    pending_.emplace();
    if (ReadPendingDeletions(sources_->registry, *pending_) !=
        platform::kErrorSuccess) {
      pending_->clear();  // unknown: each deletion is asked for
    }
  }
  const std::string shown = report::Utf8(paths::ShownForm(path));
  if (IsPending(sources_->system, *pending_, path)) {
    sources_->report.Line(
        "  Already pending for deletion at the next restart: " + shown);
    return platform::kErrorSuccess;
  }
  const platform::Error error = sources_->files.moveFileEx(
      path, nullptr, platform::kMovefileDelayUntilReboot);
  if (error == platform::kErrorSuccess) {
    pending_->push_back(path);
    sources_->report.Line("  Scheduled for deletion at the next restart: " +
                          shown);
  }
  return error;
}

void AtRestart::CountFile(RemovalTally& tally, const PlacesOnPath& places,
                          const std::u16string& name,
                          const std::u16string& path, platform::Error error,
                          std::uint32_t attributes) {
  if (inUse_ != InUse::kAtRestart ||
      error != platform::kErrorSharingViolation ||
      ReasonFor(error, attributes) != KeptReason::kInUse) {
    Count(tally, false, path, error, attributes);
    return;
  }
  // Its own owner and list, read through a handle that asks for no right
  // the holder's sharing refuses.
  platform::EntryOwner file(sources_->files);
  const platform::Error opened =
      OpenToReadSecurity(sources_->files, places.back().handle, name, file);
  const std::string steering =
      opened == platform::kErrorSuccess
          ? Steering(places, file.get(), path)
          : report::Utf8(Relative(path, places.front().path)) +
                " could not be checked " + sources_->report.InParens(opened);
  if (!steering.empty()) {
    tally.Kept(false, path, KeptReason::kInUse, error, platform::kErrorSuccess,
               steering);
    return;
  }
  const platform::Error scheduled = Schedule(path);
  if (scheduled == platform::kErrorSuccess) {
    tally.AtRestart(false, path, KeptReason::kInUse, error);
  } else {
    tally.Kept(false, path, KeptReason::kInUse, error, scheduled);
  }
}

void AtRestart::CountDirectory(RemovalTally& tally, const PlacesOnPath& places,
                               platform::EntryHandle directory,
                               const std::u16string& path,
                               platform::Error error, bool holdsOnlyScheduled) {
  if (inUse_ != InUse::kAtRestart || !holdsOnlyScheduled ||
      error != platform::kErrorDirNotEmpty) {
    Count(tally, true, path, error, platform::kFileAttributeDirectory);
    return;
  }
  const std::string steering = Steering(places, directory, path);
  if (!steering.empty()) {
    tally.Kept(true, path, KeptReason::kNotEmpty, error,
               platform::kErrorSuccess, steering);
    return;
  }
  const platform::Error scheduled = Schedule(path);
  if (scheduled == platform::kErrorSuccess) {
    tally.AtRestart(true, path, KeptReason::kNotEmpty, error);
  } else {
    tally.Kept(true, path, KeptReason::kNotEmpty, error, scheduled);
  }
}

}  // namespace cleanup
