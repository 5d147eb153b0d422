// What the walk does with what another program holds: kept, as always, or,
// where the run asks for it, left to the next restart. Windows deletes such
// an entry by its path as the system starts, before anything can hold it,
// with the system's rights and through whatever the path leads to then. So
// an entry is left to the restart only when no one but the trusted
// accounts (see changeable_by.h) can change it or any directory from the
// install directory down to it; otherwise it is kept, and says why.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cleanup/removal_tally.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "report/report.h"

namespace cleanup {

enum class InUse {
  kKept,       // a file in use stays, as without the switch
  kAtRestart,  // it is scheduled for deletion at the next restart
};

// A directory the walk holds open, in the long-path form: the install
// directory, then each one below it on the way to an entry.
struct OpenPlace {
  platform::EntryHandle handle;
  std::u16string path;
};
using PlacesOnPath = std::vector<OpenPlace>;

// Where the deletions at the restart are asked for and checked, and where
// each one's line goes.
struct AtRestartSources {
  platform::Files& files;
  platform::SystemInfo& system;
  platform::Registry& registry;
  report::Report& report;
};

class AtRestart {
 public:
  // Never schedules: what is in use is kept.
  AtRestart() = default;
  // With kAtRestart, schedules as below; with kKept, never.
  AtRestart(const AtRestartSources& sources, InUse inUse);

  // Counts the result of opening the file name in the directory at the end
  // of places (path its full path) to delete it, as Count does; but with
  // kAtRestart a file refused only because another program holds it (32,
  // after the brief retries) is left to the next restart: its owner and
  // list, and those of every directory in places, are read (the file
  // opened by name for that alone) and, when no one but the trusted
  // accounts can change them, its deletion is asked for, unless it is
  // already pending, and a line says so at once. Otherwise it is kept, with
  // why it was not scheduled: who can change what, a check that failed, or
  // the error of the request.
  void CountFile(RemovalTally& tally, const PlacesOnPath& places,
                 const std::u16string& name, const std::u16string& path,
                 platform::Error error, std::uint32_t attributes);

  // A directory the walk could not remove (error), open at directory, in
  // the directory at the end of places: with kAtRestart, one that holds
  // nothing else than what was left to the restart (refused as not empty,
  // nothing in it kept) is scheduled after its contents, so that it goes
  // once they have, on the same checks; otherwise it is counted as Count
  // does.
  void CountDirectory(RemovalTally& tally, const PlacesOnPath& places,
                      platform::EntryHandle directory,
                      const std::u16string& path, platform::Error error,
                      bool holdsOnlyScheduled);

 private:
  // Who can change a place on the way or the entry, as the kept line says
  // it ("LOG\a can be changed by Users"); empty when no one untrusted can.
  std::string Steering(const PlacesOnPath& places, platform::EntryHandle entry,
                       const std::u16string& path);
  std::string CheckOne(platform::EntryHandle handle, const std::u16string& path,
                       const std::u16string& top, bool entry);
  // Asks for the deletion, or finds it already pending, and writes its
  // line; the error of the request.
  platform::Error Schedule(const std::u16string& path);
  const std::vector<std::u16string>& Trusted();

  std::optional<AtRestartSources> sources_;
  InUse inUse_ = InUse::kKept;
  // Read when first needed.
  std::optional<std::vector<std::u16string>> trusted_;
  std::optional<std::vector<std::u16string>> pending_;
};

}  // namespace cleanup
