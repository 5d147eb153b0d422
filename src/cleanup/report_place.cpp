#include "cleanup/report_place.h"

#include <optional>

#include "cleanup/delete_scratch_files.h"
#include "cleanup/pending_deletions.h"
#include "cleanup/same_path.h"
#include "paths/full_path.h"
#include "product/constants.h"
#include "report/report_text.h"

namespace cleanup {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

char16_t AsciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Where the directory at path really is, in the long-path form: its final
// path where it opens, else its full path; nothing for a path that is no
// full path.
std::optional<std::u16string> Where(platform::Files& files,
                                    std::u16string_view path) {
  std::u16string full;
  if (files.getFullPathName(std::u16string(path), full) !=
      platform::kErrorSuccess) {
    return std::nullopt;
  }
  std::u16string finalPath;
  if (FinalPathOf(files, full, finalPath) == platform::kErrorSuccess) {
    return finalPath;
  }
  const std::optional<paths::FullPath> place = paths::FullPath::FromFull(full);
  if (!place) {
    return std::nullopt;
  }
  return place->Long();
}

// Why a report in folder, named name (empty: the report's usual name), is
// inside what the cleanup deletes of the install directory; empty when it
// is not.
std::string InsideCleanup(platform::Files& files, platform::SystemInfo& system,
                          std::u16string_view folder, std::u16string_view name,
                          std::u16string_view installDirectory) {
  const std::optional<std::u16string> at = Where(files, folder);
  const std::optional<std::u16string> top = Where(files, installDirectory);
  if (!at || !top) {
    return {};
  }
  const std::string shown = report::Utf8(paths::ShownForm(*top));
  for (const char16_t* part :
       {product::kLogDirectoryName, product::kDrinfoDirectoryName}) {
    if (IsAtOrBelow(system, *at, *top + u"\\" + part)) {
      return "inside " + shown + "\\" + report::Utf8(part) +
             ", which the run deletes";
    }
  }
  if (SamePath(system, *at, *top) && (name.empty() || IsScratchName(name))) {
    return "a scratch file (*.log, *.tmp) of " + shown +
           ", which the run deletes";
  }
  return {};
}

}  // namespace

bool IsDeviceName(std::u16string_view name) {
  std::u16string base(name.substr(0, name.find(u'.')));
  while (!base.empty() && base.back() == u' ') {
    base.pop_back();
  }
  for (char16_t& c : base) {
    c = AsciiUpper(c);
  }
  for (const char16_t* device :
       {u"NUL", u"CON", u"PRN", u"AUX", u"CONIN$", u"CONOUT$"}) {
    if (base == device) {
      return true;
    }
  }
  // COM1-COM9 and LPT1-LPT9, and the superscript digits Windows takes too.
  const bool numbered =
      base.size() == 4 &&
      (base.starts_with(u"COM") || base.starts_with(u"LPT")) &&
      ((base[3] >= u'1' && base[3] <= u'9') || base[3] == u'\u00B9' ||
       base[3] == u'\u00B2' || base[3] == u'\u00B3');
  return numbered;
}

report::AskedPlace PlaceAskedReport(platform::Files& files,
                                    platform::SystemInfo& system,
                                    const std::u16string& asked,
                                    std::u16string_view installDirectory) {
  using Kind = report::AskedPlace::Kind;
  if (asked.starts_with(u"\\\\.\\")) {
    return {asked, Kind::kRefused, {}, "a device's path, not a file"};
  }
  const std::size_t slash = asked.find_last_of(u"\\/");
  if (slash == std::u16string::npos) {
    return {asked};  // no full path: the creation refuses it
  }
  std::uint32_t attributes = 0;
  const bool directory =
      IsSeparator(asked.back()) ||
      (files.getFileAttributes(asked, attributes) == platform::kErrorSuccess &&
       (attributes & platform::kFileAttributeDirectory) != 0);
  const std::u16string_view name =
      directory ? std::u16string_view()
                : std::u16string_view(asked).substr(slash + 1);
  if (!directory && IsDeviceName(name)) {
    return {asked, Kind::kRefused, {}, "it names a device, not a file"};
  }
  const std::u16string_view folder =
      directory ? std::u16string_view(asked)
                : std::u16string_view(asked).substr(0, slash + 1);
  if (!installDirectory.empty()) {
    std::string inside =
        InsideCleanup(files, system, folder, name, installDirectory);
    if (!inside.empty()) {
      return {asked, Kind::kRefused, {}, std::move(inside)};
    }
  }
  if (!directory) {
    return {asked};
  }
  return {asked, Kind::kDirectory,
          IsSeparator(asked.back()) ? asked : asked + u"\\"};
}

}  // namespace cleanup
