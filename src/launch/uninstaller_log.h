// Whether the outside uninstaller's log is in the install directory: the
// uninstaller is started only while it is, and takes it as it finishes.
#pragma once

#include "platform/files.h"
#include "platform/types.h"

namespace launch {

struct UninstallerLog {
  enum class State {
    kThere,     // a plain file by that name
    kGone,      // nothing by that name: an earlier uninstall took it
    kNotPlain,  // a directory or a link by that name: never started on
    kUnknown,   // it could not be looked for: error says why
  };
  State state = State::kUnknown;
  platform::Error error = platform::kErrorSuccess;
};

// Looks for "DeIsL1.isu" in the open install directory (its handle), by
// its name in that handle and without following a link: opened to read
// its attributes only, sharing everything, with backup intent as every
// open of the cleanup, and checked on the handle to be a plain file. A
// directory that is not there (directoryError 2 or 3, no handle) holds no log;
// one that did not open otherwise, or was never opened, cannot be looked in.
[[nodiscard]] UninstallerLog FindUninstallerLog(platform::Files& files,
                                                platform::EntryHandle directory,
                                                platform::Error directoryError);

}  // namespace launch
