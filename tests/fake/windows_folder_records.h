// The registry records of a fake machine's own folders, as 64-bit Windows
// 10 writes them: the 64-bit Program Files and the profile list, with the
// local system account and two users. Not part of every machine: tests
// that compare a whole registry see none of it unless they add it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fake/fake_registry.h"

namespace fake {

inline constexpr const char* kWindowsCurrentVersionKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
inline constexpr const char* kProfileListKey =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
inline constexpr const char* kAliceSid =
    "S-1-5-21-1004336348-1177238915-682003330-1001";
inline constexpr const char* kBobSid =
    "S-1-5-21-1004336348-1177238915-682003330-1002";

// A string value's bytes as RegSetValueExW stores them, terminator
// included.
std::vector<std::uint8_t> Utf16(std::u16string_view text);

// The profile list's subkey of the account.
std::string ProfileKey(const std::string& sid);

// ProgramFilesDir "C:\Program Files" (REG_SZ); the profile list's
// "ProfilesDirectory" "%SystemDrive%\Users" and "Default"
// "%SystemDrive%\Users\Default", S-1-5-18's
// "%systemroot%\system32\config\systemprofile" and alice's
// "C:\Users\alice" (REG_EXPAND_SZ), bob's "C:\Users\bob" (REG_SZ).
void AddWindowsFolderRecords(FakeRegistry& registry);

}  // namespace fake
