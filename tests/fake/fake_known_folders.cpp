// The known folders of a fake machine: each folder's path as set up (see
// FakeFiles::setKnownFolder), by the folder's GUID.
#include <string>

#include "fake/fake_files.h"
#include "fake/wide_text.h"

namespace fake {
namespace {

// What the shell answers for a folder this system does not have.
constexpr platform::HResult kEInvalidArg = 0x80070057;
// The flags the fake models; existence is not verified either way (every
// folder set up is taken as there).
constexpr std::uint32_t kModelledFlags = platform::kKfFlagDontVerify;

std::string guidText(const platform::KnownFolderId& id) {
  std::string text = hex(id.data1) + "-" + hex(id.data2) + "-" + hex(id.data3);
  for (const std::uint8_t byte : id.data4) {
    text += "-" + hex(byte);
  }
  return text;
}

}  // namespace

FakeFiles::KnownFolder* FakeFiles::knownFolder(
    const platform::KnownFolderId& id) {
  for (KnownFolder& folder : knownFolders_) {
    if (folder.id == id) {
      return &folder;
    }
  }
  return nullptr;
}

void FakeFiles::setKnownFolder(const platform::KnownFolderId& id,
                               std::optional<std::string> path) {
  if (KnownFolder* folder = knownFolder(id)) {
    folder->path = std::move(path);
  } else {
    knownFolders_.push_back({id, guidText(id), std::move(path)});
  }
}

platform::HResult FakeFiles::shGetKnownFolderPath(
    const platform::KnownFolderId& folder, std::uint32_t flags,
    std::u16string& path) {
  const KnownFolder* known = knownFolder(folder);
  Invocation call(
      context_, "SHGetKnownFolderPath",
      {known != nullptr ? known->name : guidText(folder), hex(flags)});
  path.clear();
  return call.complete([&] {
    if ((flags & ~kModelledFlags) != 0 || known == nullptr || !known->path) {
      return kEInvalidArg;
    }
    path = widen(*known->path);
    return platform::kSOk;
  });
}

}  // namespace fake
