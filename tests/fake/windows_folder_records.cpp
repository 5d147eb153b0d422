/*
 * Fills a fake registry with the folder and profile values of one machine. Utf16 turns each text
 * into the raw bytes that setWideValue is given beside the value's type, and ProfileKey names the
 * subkey of each account. All the values go to the 64-bit view.
 */
#include "fake/windows_folder_records.h"

#include <cstdint>

namespace fake {
std::vector<std::uint8_t> Utf16(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : text) {
    // Low byte first, by shifts and not by copying memory, so the host's byte order does not
    // matter: u'C' becomes 43 00.
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  // One UTF-16 terminator is two bytes, so even empty text yields two.
  bytes.insert(bytes.end(), {0, 0});
  return bytes;
}

std::string ProfileKey(const std::string& sid) {
  return std::string(kProfileListKey) + "\\" + sid;
}

void AddWindowsFolderRecords(FakeRegistry& registry) {
  registry.setWideValue(kWindowsCurrentVersionKey, "ProgramFilesDir",
                        Utf16(u"C:\\Program Files"), platform::kRegSz,
                        FakeRegistry::View::k64);
  // The variable is stored unexpanded; a reader has to expand it to get a usable path.
  registry.setWideValue(kProfileListKey, "ProfilesDirectory",
                        Utf16(u"%SystemDrive%\\Users"), platform::kRegExpandSz,
                        FakeRegistry::View::k64);
  registry.setWideValue(kProfileListKey, "Default",
                        Utf16(u"%SystemDrive%\\Users\\Default"),
                        platform::kRegExpandSz, FakeRegistry::View::k64);
  registry.setWideValue(ProfileKey("S-1-5-18"), "ProfileImagePath",
                        Utf16(u"%systemroot%\\system32\\config\\systemprofile"),
                        platform::kRegExpandSz, FakeRegistry::View::k64);
  registry.setWideValue(ProfileKey(kAliceSid), "ProfileImagePath",
                        Utf16(u"C:\\Users\\alice"), platform::kRegExpandSz,
                        FakeRegistry::View::k64);
  // Unlike alice's equally variable-free path, this one is REG_SZ, so code reading both profiles
  // meets both string types.
  registry.setWideValue(ProfileKey(kBobSid), "ProfileImagePath",
                        Utf16(u"C:\\Users\\bob"), platform::kRegSz,
                        FakeRegistry::View::k64);
}

}  // namespace fake
