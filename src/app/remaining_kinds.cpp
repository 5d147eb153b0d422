#include "app/remaining_kinds.h"

#include <algorithm>
#include <array>
#include <utility>

namespace app {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kKinds =
    {{
        {"service", "service"},
        {"registry tree", "registry-tree"},
        {"product entry", "product-entry"},
        {"LOG", "log"},
        {"DRINFO", "drinfo"},
        {"scratch files", "scratch-files"},
        {"deletions pending at the next restart", "pending-deletions"},
        {"administration window", "admin-window"},
        {"outside uninstaller", "outside-uninstaller"},
        {"programs running from the install directory", "programs"},
    }};

// The registry tree's short name when only the install path kept for the
// next run remains of it, and its kind.
constexpr std::string_view kKeptPathName = "registry install path";
constexpr std::string_view kKeptPathKind = "install-path-kept";

// The Result line's short name of a part that could not be read ends in
// "unknown", before the registry view's label if any.
bool IsUnknown(std::string_view remaining) {
  return remaining.find(" unknown") != std::string_view::npos;
}

void AddOnce(std::vector<std::string>& kinds, std::string_view kind) {
  if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
    kinds.emplace_back(kind);
  }
}

}  // namespace

std::string KindOfLabel(std::string_view label) {
  // One service or several ("service <name>"): the same kind.
  if (label.rfind("service", 0) == 0) {
    return "service";
  }
  for (const auto& [shown, kind] : kKinds) {
    if (label == shown) {
      return std::string(kind);
    }
  }
  std::string kind;
  for (const char c : label) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (c >= 'A' && c <= 'Z') {
      kind += static_cast<char>(c - 'A' + 'a');
    } else if (letter) {
      kind += c;
    } else if (!kind.empty() && kind.back() != '-') {
      kind += '-';
    }
  }
  while (!kind.empty() && kind.back() == '-') {
    kind.pop_back();
  }
  return kind.empty() ? "other" : kind;
}

void RemainingKinds::Add(std::string_view label, std::string_view remaining,
                         std::string_view goesAtRestart) {
  const std::string kind = KindOfLabel(label);
  // A part read in each registry view names what each view holds, joined
  // as the Result line joins its names.
  for (std::string_view rest = remaining; !rest.empty();) {
    const std::size_t end = std::min(rest.find(", "), rest.size());
    const std::string_view name = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 2, rest.size()));
    if (name.rfind(kKeptPathName, 0) == 0) {
      AddOnce(remains, kKeptPathKind);
    } else {
      AddOnce(IsUnknown(name) ? unknown : remains, kind);
    }
  }
  if (!goesAtRestart.empty()) {
    AddOnce(atRestart, kind);
  }
}

}  // namespace app
