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

// The one rule for a path the program is given (the install path read
// from the registry, the report's /LOG path): it must name a place no
// current directory changes, a drive's ("X:\..." or "X:/...") or a
// share's ("\\server\..." or "//server/...", Windows reads both slashes
// alike). Never a device path ("\\.\...", "\\?\...", in either
// slash), which can name a device and not a file; never a relative form
// ("x", "\x", "C:x", "..\x").
[[nodiscard]] bool IsGivenFullPath(std::u16string_view path);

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
