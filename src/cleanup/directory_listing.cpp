#include "cleanup/directory_listing.h"

namespace cleanup {

const platform::DirectoryInfo* DirectoryListing::Next() {
  while (next_ == batch_.size()) {
    if (ended_) {
      return nullptr;
    }
    // The first read starts the listing from its first entry.
    const std::uint32_t infoClass =
        started_ ? platform::kFileFullDirectoryInfo
                 : platform::kFileFullDirectoryRestartInfo;
    started_ = true;
    next_ = 0;
    // An empty batch ends it too, so that no platform answer can keep the
    // walk asking.
    const platform::Error read =
        files_.getFileInformationByHandleEx(directory_, infoClass, batch_);
    if (read != platform::kErrorSuccess &&
        read != platform::kErrorNoMoreFiles) {
      error_ = read;
    }
    ended_ = read != platform::kErrorSuccess || batch_.empty();
    if (ended_) {
      batch_.clear();
    }
  }
  return &batch_[next_++];
}

}  // namespace cleanup
