/*
 * Builds keys and values through the registry's set-up helpers, then opens, reads, enumerates and
 * deletes them through the Windows-style calls, comparing error codes, returned bytes and
 * snapshots. Each test gets its own fixture and so its own Machine, and no key, handle or log
 * entry carries over to the next. A handle taken from open() is closed by the test that took it.
 * Expected errors are mostly written as plain Win32 numbers, such as 2 for not found, 5 for access
 * denied and 234 for more data.
 */
#include "fake/fake_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake/machine.h"

namespace fake {
namespace {

using platform::KeyHandle;
using platform::kHkeyLocalMachine;
using platform::kKeyAllAccess;
using platform::kKeyRead;

class FakeRegistryTest : public ::testing::Test {
 protected:
  // Opens a key under HKEY_LOCAL_MACHINE and hands the handle to the caller, who must close it. A
  // failure is reported with the path but the test goes on, because the fatal ASSERT macros cannot
  // be used in a function that returns a value.
  KeyHandle open(const char* path, std::uint32_t access = kKeyRead) {
    KeyHandle key;
    EXPECT_EQ(registry().regOpenKeyEx(kHkeyLocalMachine, path, access, key), 0u)
        << path;
    return key;
  }
  FakeRegistry& registry() { return machine.registry(); }

  Machine machine;
};

TEST_F(FakeRegistryTest, DeletesOneLevelOnly) {
  registry().createKey("SOFTWARE\\Kelvarn\\Agent\\Common");
  const KeyHandle software = open("software");
  struct Case {
    const char* subKey;
    platform::Error error;
  };
  // The rows run in order on one tree, so each depends on the deletions before it. "kelvarn" first
  // gives 5 because Agent is still below it; once Common and then Agent are gone, the same key
  // gives 0. The second "common" row gives 2 because the row before it has removed that key. A
  // leading backslash is refused with 161, while a doubled one between two names is accepted.
  const Case cases[] = {
      {"\\kelvarn", 161},
      {"kelvarn", 5},
      {"kelvarn\\missing", 2},
      {"KELVARN\\agent\\common", 0},
      {"kelvarn\\agent\\common", 2},
      {"kelvarn\\\\agent", 0},
      {"Kelvarn", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registry().regDeleteKey(software, c.subKey), c.error) << c.subKey;
  }
  EXPECT_EQ(registry().snapshot(), std::vector<std::string>{"HKLM\\SOFTWARE"});
  registry().regCloseKey(software);
}

TEST_F(FakeRegistryTest, DeletedKeyStaysUsableOnlyForClosing) {
  registry().setString("SOFTWARE\\Kelvarn\\Common", "Path", "C:\\Agent");
  const KeyHandle common = open("SOFTWARE\\Kelvarn\\Common");
  const KeyHandle parent = open("SOFTWARE\\Kelvarn");

  // Fatal on failure, since everything below assumes that the key is gone while a handle to it is
  // still open.
  ASSERT_EQ(registry().regDeleteKey(parent, "Common"), 0u);
  std::uint32_t size = 0;
  EXPECT_EQ(registry().regQueryValueEx(common, "Path", nullptr, nullptr, &size),
            1018u);
  KeyHandle again;
  // An empty subkey names the key of the handle itself, so this would reopen the deleted key; it
  // gets the same 1018 as the query.
  EXPECT_EQ(registry().regOpenKeyEx(common, "", kKeyRead, again), 1018u);
  EXPECT_EQ(registry().regCloseKey(common), 0u);
  EXPECT_EQ(registry().regCloseKey(parent), 0u);
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

TEST_F(FakeRegistryTest, DeniedAccessRefusesOpensAskingMoreAndDeletion) {
  registry().createKey("SOFTWARE\\Kelvarn\\Locked");
  // The mask is the access that stays allowed, not the access taken away: the open with kKeyRead
  // at the end succeeds, while the one with kKeyAllAccess gets 5.
  registry().denyAccess("HKLM\\software\\kelvarn\\locked", kKeyRead);
  KeyHandle key;
  EXPECT_EQ(
      registry().regOpenKeyEx(kHkeyLocalMachine, "SOFTWARE\\Kelvarn\\Locked",
                              kKeyAllAccess, key),
      5u);
  EXPECT_EQ(key, KeyHandle{});
  const KeyHandle parent = open("SOFTWARE\\Kelvarn");
  // The parent handle has only read access, which is enough to delete in DeletesOneLevelOnly, so
  // this 5 comes from the restriction on Locked itself.
  EXPECT_EQ(registry().regDeleteKey(parent, "Locked"), 5u);
  registry().regCloseKey(parent);
  registry().regCloseKey(open("SOFTWARE\\Kelvarn\\Locked", kKeyRead));
  // The first logged open is the refused one, so failed calls are logged too, with the path as the
  // caller spelled it and the access in hex.
  EXPECT_EQ(
      machine.log().calls("RegOpenKeyExA").front().args,
      (std::vector<std::string>{"HKLM\\SOFTWARE\\Kelvarn\\Locked", "0xF003F"}));
}

TEST_F(FakeRegistryTest, QueryReturnsStoredBytesOnlyWhenTheyFit) {
  registry().setValue("SOFTWARE\\K", "Raw", {'a', 'b', 'c'}, kRegSz);
  const KeyHandle key = open("SOFTWARE\\K");
  struct Case {
    std::uint32_t capacity;
    platform::Error error;
    const char* buffer;
  };
  // The stored value is three bytes with no terminator. Capacity 2 gives 234 and leaves the buffer
  // untouched; capacity 3 fits exactly; capacity 4 leaves the fourth byte as 'z', which shows that
  // no terminator is added even to a REG_SZ with room to spare.
  const Case cases[] = {{2, 234, "zzzz"}, {3, 0, "abcz"}, {4, 0, "abcz"}};
  for (const Case& c : cases) {
    // The fifth byte is the terminator of "zzzz". No capacity goes past 4, so it survives and the
    // string comparison below stays in bounds.
    char buffer[5] = "zzzz";
    std::uint32_t size = c.capacity;
    std::uint32_t type = 0;
    EXPECT_EQ(
        registry().regQueryValueEx(
            key, "raw", &type, reinterpret_cast<std::uint8_t*>(buffer), &size),
        c.error);
    // Size and type are filled in for the 234 case as well, so a caller can learn the needed size
    // from a failed call.
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(type, kRegSz);
    EXPECT_STREQ(buffer, c.buffer);
  }
  registry().regCloseKey(key);
}

// Strings are kept as UTF-16, as NT keeps them: the wide query gives the
// text as set, the ANSI one gives it in Windows-1252 as Windows does, '?'
// for what 1252 lacks and the best fit for a Latin letter with a mark
// ("\u0100" becomes 'A', so "C:\\\u0100gent" reads as another directory's
// name). A string set through the ANSI function is kept as its UTF-16.
TEST_F(FakeRegistryTest, StringsAreKeptAsUtf16AndReadInTheCodePageBestFit) {
  struct Case {
    const char* name;
    std::u16string wide;  // what the wide query gives, terminator included
    std::string ansi;     // what the ANSI query gives, terminator included
  };
  const std::u16string cyrillic = u"C:\\\u0410\u0433\u0435\u043D\u0442";
  // Explicit lengths keep the final zero in each std::string. "Cyrillic" is three plain
  // characters, five '?' and the terminator, 9 bytes. "Astral" is one character but two UTF-16
  // units, so it gives two '?' and the terminator, 3 bytes. The "Marks" literal is split after
  // \xF3 because the following 'd' would otherwise be read as another hex digit.
  const Case cases[] = {
      {"Cyrillic", cyrillic, std::string("C:\\?????\0", 9)},
      {"Macron", u"C:\\\u0100gent", std::string("C:\\Agent\0", 9)},
      {"Marks", u"\u0141\u00F3d\u017A \u20AC",
       std::string("L\xF3"
                   "dz \x80\0",
                   7)},
      {"Astral", u"\U0001D49C", std::string("??\0", 3)},
      {"AnsiSet", u"Caf\u00E9", std::string("Caf\xE9\0", 5)},
  };
  for (const Case& c : cases) {
    if (std::string(c.name) == "AnsiSet") {
      registry().setString("SOFTWARE\\K", c.name, "Caf\xE9");
    } else {
      registry().setWideString("SOFTWARE\\K", c.name, c.wide);
    }
  }
  const KeyHandle key = open("SOFTWARE\\K");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Widening char by char is enough here because the value names are plain ASCII.
    const std::u16string name(c.name, c.name + std::string(c.name).size());
    char16_t wide[32] = {};
    std::uint32_t size = sizeof wide;
    ASSERT_EQ(registry().regQueryValueExW(key, name.c_str(), nullptr,
                                          reinterpret_cast<std::uint8_t*>(wide),
                                          &size),
              0u);
    // Sizes are in bytes even for the wide query: "Astral" has two units, so (2 + 1) * 2 = 6.
    EXPECT_EQ(size, (c.wide.size() + 1) * 2);
    EXPECT_EQ(std::u16string(wide), c.wide);
    char ansi[32] = {};
    // The wide query has overwritten size with the length it returned, so the capacity must be set
    // again.
    size = sizeof ansi;
    ASSERT_EQ(
        registry().regQueryValueEx(
            key, c.name, nullptr, reinterpret_cast<std::uint8_t*>(ansi), &size),
        0u);
    EXPECT_EQ(std::string(ansi, size), c.ansi);
  }
  EXPECT_EQ(
      registry().value("SOFTWARE\\K", "Macron"),
      (std::vector<std::uint8_t>{'C', ':', '\\', 'A', 'g', 'e', 'n', 't', 0}));
  // A wide name 1252 cannot hold names no value here.
  std::uint32_t size = 0;
  EXPECT_EQ(
      registry().regQueryValueExW(key, u"\u0410", nullptr, nullptr, &size), 2u);
  registry().regCloseKey(key);
  // The logged size is the capacity passed in, 32 units of 2 bytes, not the 18 bytes that came
  // back for the Cyrillic text.
  EXPECT_EQ(machine.log().calls("RegQueryValueExW").front().args,
            (std::vector<std::string>{"HKLM\\SOFTWARE\\K", "Cyrillic", "64"}));
}

// Other types are kept and given as the bytes set, an odd count included.
TEST_F(FakeRegistryTest, OtherTypesAreKeptAsTheirBytes) {
  registry().setValue("SOFTWARE\\K", "Blob", {0xE9, 0, 'x'}, kRegBinary);
  const KeyHandle key = open("SOFTWARE\\K");
  for (const bool wide : {false, true}) {
    std::uint8_t data[4] = {'z', 'z', 'z', 'z'};
    std::uint32_t size = sizeof data;
    ASSERT_EQ(
        wide ? registry().regQueryValueExW(key, u"blob", nullptr, data, &size)
             : registry().regQueryValueEx(key, "blob", nullptr, data, &size),
        0u);
    EXPECT_EQ(size, 3u);
    // The fourth byte is still 'z', so nothing is written past the three stored bytes.
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + 4),
              (std::vector<std::uint8_t>{0xE9, 0, 'x', 'z'}));
  }
  registry().regCloseKey(key);
}

TEST_F(FakeRegistryTest, EnumeratesNamesInTheOrderTheyWereSet) {
  for (const char* name : {"zeta", "Alpha", "mid"}) {
    registry().setString("SOFTWARE\\K", name, "x");
  }
  const KeyHandle key = open("SOFTWARE\\K");
  std::vector<std::string> names;
  char name[8];
  std::uint32_t size = sizeof name;
  // The count of names so far is the next index. On the way in, size is the room including the
  // terminator; on the way out it is the length without it, so it is reset after each name. Any
  // error ends the loop, and the comparison below catches a loop that ended early.
  while (registry().regEnumValue(key, static_cast<std::uint32_t>(names.size()),
                                 name, &size) == 0) {
    EXPECT_EQ(size, std::string(name).size());
    names.push_back(name);
    size = sizeof name;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"zeta", "Alpha", "mid"}));
  size = 5;  // "Alpha" and its terminator need 6
  EXPECT_EQ(registry().regEnumValue(key, 1, name, &size), 234u);
  EXPECT_EQ(registry().regEnumValue(key, 3, name, &size), 259u);
  registry().regCloseKey(key);
}

TEST_F(FakeRegistryTest, SnapshotDescribesKeysAndValues) {
  registry().setString("SOFTWARE\\Kelvarn", "Path", "C:\\A");
  registry().setValue("software\\kelvarn", "Flags", {1, 0, 0, 0}, kRegDword);
  registry().setWideString("SOFTWARE\\Kelvarn", "Wide", u"\u0410\u00E9");
  registry().setWideValue("SOFTWARE\\Kelvarn", "Odd", {'A', 0, 'B'}, kRegSz);
  registry().createKey("SOFTWARE\\Kelvarn\\Empty");
  // Values are listed by name, not in the order set, and the key keeps the spelling it was first
  // given. "Odd" holds the bytes 41 00 42: one whole unit, "A", and a left-over byte shown as
  // +\x42. It has no \x00 because the raw setter adds no terminator, while the string setters do.
  EXPECT_EQ(registry().snapshot(),
            (std::vector<std::string>{
                "HKLM\\SOFTWARE", "HKLM\\SOFTWARE\\Kelvarn",
                "HKLM\\SOFTWARE\\Kelvarn : Flags = REG_DWORD 01 00 00 00",
                "HKLM\\SOFTWARE\\Kelvarn : Odd = REG_SZ \"A\" +\\x42",
                "HKLM\\SOFTWARE\\Kelvarn : Path = REG_SZ \"C:\\A\\x00\"",
                "HKLM\\SOFTWARE\\Kelvarn : Wide = REG_SZ \"\\u0410\\xE9\\x00\"",
                "HKLM\\SOFTWARE\\Kelvarn\\Empty"}));
}

// On 64-bit Windows the views keep their own keys, the snapshot of each
// shows its own, and a call without the flag is in the 32-bit view even
// through a key opened in the 64-bit one. On 32-bit Windows the flag is
// ignored: one registry.
TEST_F(FakeRegistryTest, TwoViewsOn64BitWindowsOneOn32Bit) {
  registry().createKey("SOFTWARE\\Kelvarn\\Agent", RegistryView::k64);
  registry().createKey("SOFTWARE\\Kelvarn\\Agent");
  EXPECT_EQ(
      registry().snapshot(RegistryView::k64),
      (std::vector<std::string>{"HKLM\\SOFTWARE", "HKLM\\SOFTWARE\\Kelvarn",
                                "HKLM\\SOFTWARE\\Kelvarn\\Agent"}));
  const KeyHandle kelvarn64 =
      open("SOFTWARE\\Kelvarn", kKeyRead | platform::kKeyWow6464Key);
  EXPECT_EQ(registry().regDeleteKey(kelvarn64, "Agent"), 0u);  // the 32-bit one
  EXPECT_FALSE(registry().keyExists("SOFTWARE\\Kelvarn\\Agent"));
  EXPECT_TRUE(
      registry().keyExists("SOFTWARE\\Kelvarn\\Agent", RegistryView::k64));
  // Only the Ex call takes a view flag, so it is what reaches the 64-bit Agent left by the
  // deletion above.
  EXPECT_EQ(
      registry().regDeleteKeyEx(kelvarn64, "Agent", platform::kKeyWow6464Key),
      0u);
  EXPECT_FALSE(
      registry().keyExists("SOFTWARE\\Kelvarn\\Agent", RegistryView::k64));
  registry().regCloseKey(kelvarn64);

  Machine thirtyTwo;
  // Set before any key is created, so the key made below with k64 lands in the single registry and
  // is found without the flag.
  thirtyTwo.systemInfo().setWow64(false);
  thirtyTwo.registry().createKey("SOFTWARE\\Kelvarn", RegistryView::k64);
  EXPECT_TRUE(thirtyTwo.registry().keyExists("SOFTWARE\\Kelvarn"));
  KeyHandle key;
  EXPECT_EQ(thirtyTwo.registry().regOpenKeyEx(
                kHkeyLocalMachine, "SOFTWARE\\Kelvarn",
                kKeyRead | platform::kKeyWow6464Key, key),
            0u);
  thirtyTwo.registry().regCloseKey(key);
}

}  // namespace
}  // namespace fake
