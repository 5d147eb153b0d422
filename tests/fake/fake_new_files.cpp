#include "fake/fake_new_files.h"

#include "fake/file_path.h"
#include "fake/text.h"
#include "fake/wide_text.h"

namespace fake {
namespace {

// The arguments are logged before createFile rejects a null path, so null has to be printable.
std::string logPath(const char16_t* path) {
  return path == nullptr ? "(null)" : NewFileTree::treePath(path);
}

// The devices every directory holds, as Windows 10 names them: the name
// before any extension, trailing spaces dropped, in any case.
bool isDeviceName(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  std::u16string base(
      path.substr(slash == std::u16string_view::npos ? 0 : slash + 1));
  base = base.substr(0, base.find(u'.'));
  while (!base.empty() && base.back() == u' ') {
    base.pop_back();
  }
  const std::string name = narrow(upper(base));
  for (const char* device : {"NUL", "CON", "PRN", "AUX", "CONIN$", "CONOUT$"}) {
    if (name == device) {
      return true;
    }
  }
  return name.size() == 4 &&
         (name.rfind("COM", 0) == 0 || name.rfind("LPT", 0) == 0) &&
         name[3] >= '1' && name[3] <= '9';
}

}  // namespace

// Upper case makes spellings that differ only in case share one entry, as Windows names do.
std::string FakeNewFiles::key(std::u16string_view path) {
  return upper(NewFileTree::treePath(path));
}

platform::Error FakeNewFiles::getTempPath(std::u16string& path) {
  Invocation call(context_, "GetTempPathW", {});
  path.clear();
  return call.complete([&] {
    if (tempPath_.empty()) {
      return platform::kErrorPathNotFound;
    }
    // A path of exactly MAX_PATH units still passes.
    if (tempPath_.size() > platform::kMaxPath) {
      return kErrorFilenameExcedRange;  // as Wine: it gives MAX_PATH at most
    }
    path = tempPath_;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeNewFiles::createFile(const char16_t* path,
                                         std::uint32_t desiredAccess,
                                         std::uint32_t shareMode,
                                         std::uint32_t creationDisposition,
                                         std::uint32_t flagsAndAttributes,
                                         platform::FileHandle& file) {
  Invocation call(
      context_, "CreateFileW",
      {logPath(path), hex(desiredAccess), hex(shareMode),
       std::to_string(creationDisposition), hex(flagsAndAttributes)});
  file = platform::kInvalidFileHandle;
  return call.complete([&] {
    if (path == nullptr || creationDisposition != platform::kCreateNew) {
      return platform::kErrorInvalidParameter;
    }
    if (isDeviceName(path)) {
      file.value = context_.handles.open(HandleKind::File);
      open_[file.value] = {path, desiredAccess, false, true};
      return platform::kErrorSuccess;
    }
    const platform::Error error = tree_.create(path);
    if (error != 0) {
      return error;
    }
    contents_[key(path)].clear();
    // Without shared deletion an open handle keeps the file from going.
    const bool held = (shareMode & platform::kFileShareDelete) == 0;
    tree_.hold(path, held);
    file.value = context_.handles.open(HandleKind::File);
    open_[file.value] = {path, desiredAccess, held};
    return platform::kErrorSuccess;
  });
}

platform::Error FakeNewFiles::writeFile(platform::FileHandle file,
                                        const void* data, std::uint32_t size,
                                        std::uint32_t& written) {
  const auto found = open_.find(file.value);
  Invocation call(
      context_, "WriteFile",
      {found == open_.end() ? hex(file.value)
                            : NewFileTree::treePath(found->second.path),
       std::to_string(size)});
  written = 0;
  return call.complete([&] {
    if (found == open_.end()) {
      return platform::kErrorInvalidHandle;
    }
    if ((found->second.access & platform::kGenericWrite) == 0) {
      return platform::kErrorAccessDenied;
    }
    if (data == nullptr && size != 0) {
      return platform::kErrorInvalidParameter;
    }
    written = size;
    if (found->second.device) {
      return platform::kErrorSuccess;  // NUL takes it and keeps nothing
    }
    const char* bytes = static_cast<const char*>(data);
    contents_[key(found->second.path)].append(bytes, size);
    written = size;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeNewFiles::getFileType(platform::FileHandle file,
                                          std::uint32_t& type) {
  const auto found = open_.find(file.value);
  Invocation call(
      context_, "GetFileType",
      {found == open_.end() ? hex(file.value)
                            : NewFileTree::treePath(found->second.path)});
  type = platform::kFileTypeUnknown;
  return call.complete([&] {
    if (found == open_.end()) {
      return platform::kErrorInvalidHandle;
    }
    type = found->second.device ? platform::kFileTypeChar
                                : platform::kFileTypeDisk;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeNewFiles::closeHandle(platform::FileHandle file) {
  const auto found = open_.find(file.value);
  Invocation call(context_, "CloseHandle",
                  {"file", found == open_.end()
                               ? hex(file.value)
                               : NewFileTree::treePath(found->second.path)});
  return call.complete([&] {
    if (!context_.handles.close(HandleKind::File, file.value)) {
      return platform::kErrorInvalidHandle;
    }
    // The hold must go with the handle, or the file could never be deleted afterwards. The path is
    // read from the record, so the record is erased last.
    if (found->second.held) {
      tree_.hold(found->second.path, false);
    }
    open_.erase(found);
    return platform::kErrorSuccess;
  });
}

std::optional<std::string> FakeNewFiles::content(
    std::u16string_view path) const {
  // Asked first because contents_ keeps the bytes of files that have since been deleted.
  if (!tree_.exists(path)) {
    return std::nullopt;
  }
  const auto found = contents_.find(key(path));
  return found == contents_.end() ? std::string() : found->second;
}

void FakeNewFiles::setContent(std::u16string_view path, std::string bytes) {
  // This does not create the file: content() still gives nullopt until the tree has it.
  contents_[key(path)] = std::move(bytes);
}

}  // namespace fake
