// New files on a fake machine: a settable temporary directory, and files
// created in the same tree as the file area's, with their written bytes
// kept for tests to read. Only CREATE_NEW is modelled. A path whose last
// part is a device's name ("NUL", "con", "COM1.log", as Windows 10 reads
// them) opens that device: nothing is created, what is written is lost,
// and GetFileType says it is no disk file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fake/context.h"
#include "fake/new_file_tree.h"
#include "platform/new_files.h"

namespace fake {

class FakeNewFiles final : public platform::NewFiles {
 public:
  FakeNewFiles(Context& context, FakeFiles& files)
      : context_(context), tree_(files) {}

  platform::Error getTempPath(std::u16string& path) override;
  platform::Error createFile(const char16_t* path, std::uint32_t desiredAccess,
                             std::uint32_t shareMode,
                             std::uint32_t creationDisposition,
                             std::uint32_t flagsAndAttributes,
                             platform::FileHandle& file) override;
  platform::Error writeFile(platform::FileHandle file, const void* data,
                            std::uint32_t size,
                            std::uint32_t& written) override;
  platform::Error getFileType(platform::FileHandle file,
                              std::uint32_t& type) override;
  platform::Error closeHandle(platform::FileHandle file) override;

  // Set-up and inspection. The temporary path is given as set; an empty one,
  // or one longer than MAX_PATH, makes GetTempPathW fail.
  // The directory itself is not created: add it to the file tree.
  void setTempPath(std::u16string path) { tempPath_ = std::move(path); }
  const std::u16string& tempPath() const { return tempPath_; }
  // The bytes of a file that exists in the tree: what was written to it
  // here, or given by setContent, else none; nullopt for a missing file.
  std::optional<std::string> content(std::u16string_view path) const;
  void setContent(std::u16string_view path, std::string bytes);

 private:
  struct OpenFile {
    std::u16string path;
    std::uint32_t access = 0;
    bool held = false;
    bool device = false;  // a device's name: no file at all
  };

  static std::string key(std::u16string_view path);

  Context& context_;
  NewFileTree tree_;
  std::u16string tempPath_ = u"C:\\windows\\Temp\\";
  std::map<std::uintptr_t, OpenFile> open_;
  std::map<std::string, std::string> contents_;  // by upper tree path
};

}  // namespace fake
