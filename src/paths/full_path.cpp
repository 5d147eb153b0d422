/*
 * Converts full paths between the shown, long and NT forms. The From functions all end in
 * FromFull, which alone decides what is accepted and stores the shown form without trailing
 * backslashes, plus a flag for a share. Long, Nt and IsRoot rely on both and check nothing again.
 */
#include "paths/full_path.h"

#include "product/constants.h"

namespace paths {

namespace {

constexpr std::u16string_view kUncShownPrefix = u"\\\\";
constexpr std::u16string_view kUncNtInfix = u"UNC\\";

bool IsDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  // A text shorter than the prefix is no problem: substr stops at its end and the comparison
  // fails.
  return text.substr(0, prefix.size()) == prefix;
}

// The result is a view into the caller's text and must not outlive it. A text of backslashes alone
// becomes empty.
std::u16string_view WithoutTrailingBackslashes(std::u16string_view path) {
  while (!path.empty() && path.back() == u'\\') {
    path.remove_suffix(1);
  }
  return path;
}

// Two characters are enough because FromFull has already cut "C:\" down to "C:".
bool IsDrivePath(std::u16string_view path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == u':';
}

// The part after "\\": "server\share\...".
std::u16string_view UncBody(std::u16string_view shown) {
  // Needs a text of at least two characters, or substr throws; the callers ensure it by testing
  // unc_ first.
  return shown.substr(kUncShownPrefix.size());
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

// "C:\" passes, while "C:" and "C:dir" do not, as both depend on a current directory. The third
// character also keeps out device paths.
bool IsGivenFullPath(std::u16string_view path) {
  if (path.size() < 3) {
    return false;
  }
  if (IsDriveLetter(path[0]) && path[1] == u':') {
    return IsSeparator(path[2]);
  }
  return IsSeparator(path[0]) && IsSeparator(path[1]) &&
         !IsSeparator(path[2]) && path[2] != u'?' && path[2] != u'.';
}

std::optional<FullPath> FullPath::FromFull(std::u16string_view full) {
  const std::u16string_view path = WithoutTrailingBackslashes(full);
  if (StartsWith(path, kUncShownPrefix)) {
    // A device path ("\\?\", "\\.\") is not a share.
    if (path.size() > 2 && path[2] != u'?' && path[2] != u'.' &&
        path[2] != u'\\') {
      return FullPath(std::u16string(path), true);
    }
    return std::nullopt;
  }
  if (IsDrivePath(path)) {
    return FullPath(std::u16string(path), false);
  }
  return std::nullopt;
}

std::optional<FullPath> FullPath::FromLong(std::u16string_view longForm) {
  const std::u16string_view unc = product::kLongUncPrefix;
  const std::u16string_view local = product::kLongPathPrefix;
  if (StartsWith(longForm, unc)) {
    return FromFull(std::u16string(kUncShownPrefix) +
                    std::u16string(longForm.substr(unc.size())));
  }
  // Other names under this prefix, such as a volume's, have no drive letter and so no shown form;
  // they give nothing.
  if (StartsWith(longForm, local) &&
      IsDrivePath(longForm.substr(local.size()))) {
    return FromFull(longForm.substr(local.size()));
  }
  return std::nullopt;
}

std::optional<FullPath> FullPath::FromNt(std::u16string_view nt) {
  const std::u16string_view prefix = product::kNtPathPrefix;
  if (!StartsWith(nt, prefix)) {
    return std::nullopt;
  }
  // Only the prefix is exchanged, so FromLong makes the checks for drives and shares alike.
  return FromLong(product::kLongPathPrefix +
                  std::u16string(nt.substr(prefix.size())));
}

std::u16string FullPath::Long() const {
  if (unc_) {
    return product::kLongUncPrefix + std::u16string(UncBody(shown_));
  }
  return product::kLongPathPrefix + shown_;
}

std::u16string FullPath::Nt() const {
  if (unc_) {
    return product::kNtPathPrefix + std::u16string(kUncNtInfix) +
           std::u16string(UncBody(shown_));
  }
  return product::kNtPathPrefix + shown_;
}

// A UNC path is a root until something follows the share: "\\server\share" is one,
// "\\server\share\dir" is not. An empty share name, as in "\\server\\dir", also counts as a root.
bool FullPath::IsRoot() const {
  if (!unc_) {
    return shown_.size() <= 3;  // "C:", or "C:\" never kept
  }
  // "server\share\something": a server and a share, both named, and a
  // place below them.
  const std::u16string_view body = UncBody(shown_);
  const std::size_t serverEnd = body.find(u'\\');
  if (serverEnd == std::u16string_view::npos || serverEnd == 0) {
    return true;
  }
  const std::size_t shareEnd = body.find(u'\\', serverEnd + 1);
  return shareEnd == std::u16string_view::npos || shareEnd == serverEnd + 1;
}

// Text that is not in an accepted long form comes back unchanged. For "\\?\C:\" the stored form is
// "C:", and the one backslash cut off is added again to give "C:\".
std::u16string ShownForm(std::u16string_view path) {
  if (const std::optional<FullPath> full = FullPath::FromLong(path)) {
    // A trailing backslash is kept as the text has it ("C:\").
    return full->Shown() +
           std::u16string(path.size() - WithoutTrailingBackslashes(path).size(),
                          u'\\');
  }
  return std::u16string(path);
}

}  // namespace paths
