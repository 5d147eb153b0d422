// The entries of a directory, read from its handle a buffer at a time.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/files.h"

namespace cleanup {

class DirectoryListing {
 public:
  // The directory must have been opened with the right to list it.
  DirectoryListing(platform::Files& files, platform::EntryHandle directory)
      : files_(files), directory_(directory) {}

  // The next entry ("." and ".." among them), or null once there is none
  // left or the directory cannot be read further. Valid until the next
  // call.
  const platform::DirectoryInfo* Next();
  // Why the listing ended early: the read that failed for another reason
  // than its end (kErrorNoMoreFiles); 0 when it did not.
  platform::Error Error() const { return error_; }

 private:
  platform::Files& files_;
  platform::EntryHandle directory_;
  std::vector<platform::DirectoryInfo> batch_;
  std::size_t next_ = 0;
  bool started_ = false;
  bool ended_ = false;
  platform::Error error_ = platform::kErrorSuccess;
};

}  // namespace cleanup
