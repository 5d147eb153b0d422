// A full path in the three forms the cleanup needs: as an administrator
// types it ("C:\Agent", "\\server\share\Agent"), the long-path form the
// wide functions take ("\\?\C:\Agent", "\\?\UNC\server\share\Agent") and
// the NT name NtCreateFile takes ("\??\C:\Agent", "\??\UNC\...\Agent").
// The prefixes are added and taken off here only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace paths {

class FullPath {
 public:
  // A path as GetFullPathNameW resolves it, trailing backslashes dropped;
  // nothing unless it names a place on a drive ("C:...") or a share
  // ("\\server\share...").
  static std::optional<FullPath> FromFull(std::u16string_view full);
  // A path in the long-path form, as GetFinalPathNameByHandleW gives it;
  // nothing for any other text.
  static std::optional<FullPath> FromLong(std::u16string_view longForm);
  // An NT name as the system keeps it for the restart ("\??\C:\Agent",
  // "\??\UNC\server\share"); nothing for any other text.
  static std::optional<FullPath> FromNt(std::u16string_view nt);

  const std::u16string& Shown() const { return shown_; }
  std::u16string Long() const;
  std::u16string Nt() const;
  // A drive's root or a share's root, or nothing below one ("\\server"):
  // the places the cleanup never works in.
  bool IsRoot() const;

 private:
  FullPath(std::u16string shown, bool unc)
      : shown_(std::move(shown)), unc_(unc) {}

  std::u16string shown_;
  bool unc_ = false;
};

// The shown form of a path in the long-path form, and any other text as it
// is: the paths the walk reports.
std::u16string ShownForm(std::u16string_view path);

}  // namespace paths
