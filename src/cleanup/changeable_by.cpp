#include "cleanup/changeable_by.h"

#include <algorithm>

#include "product/constants.h"

namespace cleanup {

namespace {

bool Denies(std::uint8_t type) {
  return type == platform::kAccessDeniedAceType ||
         type == platform::kAccessDeniedObjectAceType ||
         type == platform::kAccessDeniedCallbackAceType ||
         type == platform::kAccessDeniedCallbackObjectAceType;
}

bool IsTrusted(const std::vector<std::u16string>& trusted,
               const std::u16string& sid) {
  return std::find(trusted.begin(), trusted.end(), sid) != trusted.end();
}

// The account as the report names it.
std::u16string Named(const std::u16string& sid) {
  struct Known {
    const char16_t* sid;
    const char16_t* name;
  };
  static constexpr Known kKnown[] = {
      {product::kSidEveryone, u"Everyone"},
      {product::kSidUsers, u"Users"},
      {product::kSidAuthenticatedUsers, u"Authenticated Users"},
      {product::kSidInteractive, u"Interactive"},
      {product::kSidGuests, u"Guests"},
  };
  for (const Known& known : kKnown) {
    if (sid == known.sid) {
      return known.name;
    }
  }
  return sid.empty() ? u"an account of an entry the program does not read"
                     : sid;
}

}  // namespace

std::u16string ChangeableBy(const platform::SecurityInfo& info, Role role,
                            const std::vector<std::u16string>& trusted) {
  if (!IsTrusted(trusted, info.owner)) {
    return u"its owner " + Named(info.owner);
  }
  if (!info.dacl) {
    return Named(product::kSidEveryone);
  }
  const std::uint32_t rights = role == Role::kDirectoryOnPath
                                   ? kDirectoryChangeRights
                                   : kEntryChangeRights;
  for (const platform::AccessAce& ace : *info.dacl) {
    if (Denies(ace.type) || (ace.flags & platform::kInheritOnlyAce) != 0 ||
        (ace.mask & rights) == 0 || ace.sid == product::kSidCreatorOwner) {
      continue;
    }
    // OWNER RIGHTS grants to the owner, found trusted above.
    if (ace.sid != product::kSidOwnerRights && !IsTrusted(trusted, ace.sid)) {
      return Named(ace.sid);
    }
  }
  return {};
}

std::vector<std::u16string> TrustedAccounts(const std::u16string& runAccount) {
  std::vector<std::u16string> trusted = {product::kSidSystem,
                                         product::kSidAdministrators,
                                         product::kSidTrustedInstaller};
  if (!runAccount.empty()) {
    trusted.push_back(runAccount);
  }
  return trusted;
}

}  // namespace cleanup
