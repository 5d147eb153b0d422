// Security descriptors on a fake machine, from their string form (SDDL),
// as far as the program and its tests use them: the discretionary list's
// allow and deny entries for accounts named by alias ("SY", "BA", "WD", ...)
// or by SID string, and the access check that decides whether an account
// may open an object with some access. Owner, group and system list are
// read past; the owner's implicit rights do not matter for opening a
// mutex to wait on it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fake {

struct AccessEntry {
  bool allow = true;
  std::uint32_t mask = 0;  // the mutex's specific and standard rights
  std::string sid;         // "SY", "BA", "S-1-5-21-...", as written
};

struct SecurityDescriptor {
  // None: a null list, which admits everyone. Present and empty: no one.
  std::optional<std::vector<AccessEntry>> dacl;
};

// The descriptor, with generic rights mapped as for a mutex; none when the
// text is malformed.
std::optional<SecurityDescriptor> ParseSddl(const std::u16string& sddl);

// The access check: whether an account with these groups (aliases or SID
// strings) is granted all of desired, the entries taken in order.
bool Admits(const SecurityDescriptor& descriptor,
            const std::vector<std::string>& account, std::uint32_t desired);

}  // namespace fake
