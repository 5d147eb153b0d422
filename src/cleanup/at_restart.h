// What the walk does with what another program holds: kept, as always, or,
// where the run asks for it, left to the next restart. Windows deletes such
// an entry by its path as the system starts, before anything can hold it.
#pragma once

#include <cstdint>
#include <string>

#include "cleanup/removal_tally.h"
#include "platform/files.h"

namespace cleanup {

enum class InUse {
  kKept,       // a file in use stays, as without the switch
  kAtRestart,  // it is scheduled for deletion at the next restart
};

// Counts the result of opening one file to delete it, as Count does; but
// with kAtRestart a file refused only because another program holds it
// (32, after the brief retries) is scheduled for deletion at the next
// restart and counted so, or, when that is refused, kept with both
// errors.
void CountFile(platform::Files& files, InUse inUse, RemovalTally& tally,
               const std::u16string& path, platform::Error error,
               std::uint32_t attributes);

// A directory the walk could not remove (error) after it scheduled what it
// held: with kAtRestart, one that holds nothing else (refused as not
// empty, nothing in it kept) is scheduled after its contents, so that it
// goes once they have; otherwise it is counted as Count does.
void CountDirectory(platform::Files& files, InUse inUse, RemovalTally& tally,
                    const std::u16string& path, platform::Error error,
                    bool holdsOnlyScheduled);

}  // namespace cleanup
