// What the program relies on of the registry operations.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contract/contract_test.h"
#include "platform/handles.h"

namespace contract {
namespace {

using platform::KeyOwner;

class RegistryContract : public ContractTest {
 protected:
  platform::Registry& Registry() { return world->registry(); }
  std::string Scratch(const std::string& below) {
    return world->registryScratch() + "\\" + below;
  }
  platform::Error Open(const std::string& path, std::uint32_t access,
                       KeyOwner& key) {
    return Registry().regOpenKeyEx(platform::kHkeyLocalMachine, path.c_str(),
                                   access, key.receive());
  }
  // The scratch key, opened for reading only.
  void OpenScratch(KeyOwner& key) {
    ASSERT_EQ(Open(world->registryScratch(), platform::kKeyRead, key),
              platform::kErrorSuccess);
  }
};

TEST_F(RegistryContract, KeyNamesCompareWithoutRegardToCase) {
  world->createKey(Scratch("MiXed\\Case"));
  KeyOwner key(Registry());
  EXPECT_EQ(Open(Scratch("mixed\\CASE"), platform::kKeyRead, key),
            platform::kErrorSuccess);
  key.reset();
  KeyOwner parent(Registry());
  OpenScratch(parent);
  EXPECT_EQ(Registry().regDeleteKey(parent.get(), "MIXED\\case"),
            platform::kErrorSuccess);
  EXPECT_FALSE(world->keyExists(Scratch("MiXed\\Case")));
}

TEST_F(RegistryContract, MissingKeyOrValueIsFileNotFound) {
  world->createKey(Scratch("Present"));
  KeyOwner missing(Registry());
  EXPECT_EQ(Open(Scratch("Absent"), platform::kKeyRead, missing),
            platform::kErrorFileNotFound);
  EXPECT_FALSE(missing.valid());

  KeyOwner key(Registry());
  ASSERT_EQ(Open(Scratch("Present"), platform::kKeyAllAccess, key),
            platform::kErrorSuccess);
  std::uint8_t data[16];
  std::uint32_t size = sizeof data;
  EXPECT_EQ(
      Registry().regQueryValueEx(key.get(), "Absent", nullptr, data, &size),
      platform::kErrorFileNotFound);
  EXPECT_EQ(Registry().regDeleteValue(key.get(), "Absent"),
            platform::kErrorFileNotFound);
  EXPECT_EQ(Registry().regDeleteKey(key.get(), "Absent"),
            platform::kErrorFileNotFound);
}

TEST_F(RegistryContract, DeletingKeyWithSubkeysIsRefused) {
  world->createKey(Scratch("Parent\\Child"));
  KeyOwner key(Registry());
  OpenScratch(key);
  EXPECT_EQ(Registry().regDeleteKey(key.get(), "Parent"),
            platform::kErrorAccessDenied);
  EXPECT_TRUE(world->keyExists(Scratch("Parent\\Child")));
  EXPECT_EQ(Registry().regDeleteKey(key.get(), "Parent\\Child"),
            platform::kErrorSuccess);
  EXPECT_EQ(Registry().regDeleteKey(key.get(), "Parent"),
            platform::kErrorSuccess);
  EXPECT_FALSE(world->keyExists(Scratch("Parent")));
}

TEST_F(RegistryContract, SubkeyNameWithLeadingBackslashIsBadPathname) {
  world->createKey(Scratch("Leaf"));
  KeyOwner key(Registry());
  OpenScratch(key);
  EXPECT_EQ(Registry().regDeleteKey(key.get(), "\\Leaf"),
            platform::kErrorBadPathname);
  KeyOwner leaf(Registry());
  EXPECT_EQ(Registry().regOpenKeyEx(key.get(), "\\Leaf", platform::kKeyRead,
                                    leaf.receive()),
            platform::kErrorBadPathname);
  EXPECT_TRUE(world->keyExists(Scratch("Leaf")));
}

TEST_F(RegistryContract, DeletedKeysOpenHandleFailsWithKeyDeletedYetCloses) {
  world->setValue(Scratch("Doomed"), "Path", {'C', ':', 0}, kRegSz);
  platform::KeyHandle doomed;
  ASSERT_EQ(Registry().regOpenKeyEx(platform::kHkeyLocalMachine,
                                    Scratch("Doomed").c_str(),
                                    platform::kKeyRead, doomed),
            platform::kErrorSuccess);
  KeyOwner parent(Registry());
  OpenScratch(parent);
  EXPECT_EQ(Registry().regDeleteKey(parent.get(), "Doomed"),
            platform::kErrorSuccess);
  std::uint32_t size = 0;
  EXPECT_EQ(Registry().regQueryValueEx(doomed, "Path", nullptr, nullptr, &size),
            1018u);
  EXPECT_EQ(Registry().regCloseKey(doomed), platform::kErrorSuccess);
  EXPECT_EQ(Registry().regCloseKey(doomed), platform::kErrorInvalidHandle);
}

TEST_F(RegistryContract, EnumeratingValuesEndsWithNoMoreItems) {
  world->createKey(Scratch("Empty"));
  world->setValue(Scratch("Named"), "ProductEntryName", {1}, kRegBinary);
  KeyOwner empty(Registry());
  ASSERT_EQ(Open(Scratch("Empty"), platform::kKeyRead, empty),
            platform::kErrorSuccess);
  char name[32];
  std::uint32_t size = sizeof name;
  EXPECT_EQ(Registry().regEnumValue(empty.get(), 0, name, &size),
            platform::kErrorNoMoreItems);

  KeyOwner named(Registry());
  ASSERT_EQ(Open(Scratch("Named"), platform::kKeyRead, named),
            platform::kErrorSuccess);
  size = 4;
  EXPECT_EQ(Registry().regEnumValue(named.get(), 0, name, &size),
            platform::kErrorMoreData);
  size = sizeof name;
  ASSERT_EQ(Registry().regEnumValue(named.get(), 0, name, &size),
            platform::kErrorSuccess);
  EXPECT_STREQ(name, "ProductEntryName");
  EXPECT_EQ(size, std::strlen("ProductEntryName"));
  size = sizeof name;
  EXPECT_EQ(Registry().regEnumValue(named.get(), 1, name, &size),
            platform::kErrorNoMoreItems);
}

// A key's first subkey tells why its deletion is refused with 5: it still
// has subkeys. The name comes as stored; the list ends with 259.
TEST_F(RegistryContract, EnumeratingSubkeysGivesTheirNamesThenNoMoreItems) {
  world->createKey(Scratch("Parent\\Products"));
  world->createKey(Scratch("Leaf"));
  KeyOwner leaf(Registry());
  ASSERT_EQ(Open(Scratch("Leaf"), platform::kKeyRead, leaf),
            platform::kErrorSuccess);
  char name[32];
  std::uint32_t size = sizeof name;
  EXPECT_EQ(Registry().regEnumKeyEx(leaf.get(), 0, name, &size),
            platform::kErrorNoMoreItems);

  KeyOwner parent(Registry());
  ASSERT_EQ(Open(Scratch("Parent"), platform::kKeyRead, parent),
            platform::kErrorSuccess);
  size = 4;
  EXPECT_EQ(Registry().regEnumKeyEx(parent.get(), 0, name, &size),
            platform::kErrorMoreData);
  size = sizeof name;
  ASSERT_EQ(Registry().regEnumKeyEx(parent.get(), 0, name, &size),
            platform::kErrorSuccess);
  EXPECT_STREQ(name, "Products");
  EXPECT_EQ(size, std::strlen("Products"));
  size = sizeof name;
  EXPECT_EQ(Registry().regEnumKeyEx(parent.get(), 1, name, &size),
            platform::kErrorNoMoreItems);
}

TEST_F(RegistryContract, ValueTooBigForBufferGivesMoreDataAndSizeNeeded) {
  const std::vector<std::uint8_t> path = {'C', ':', '\\', 'A', 'g',
                                          'e', 'n', 't',  0};
  world->setValue(Scratch("Values"), "Path", path, kRegSz);
  world->setValue(Scratch("Values"), "Blob", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                  kRegBinary);
  KeyOwner key(Registry());
  ASSERT_EQ(Open(Scratch("Values"), platform::kKeyRead, key),
            platform::kErrorSuccess);
  const std::pair<const char*, std::uint32_t> cases[] = {{"Path", 9},
                                                         {"Blob", 10}};
  for (const auto& [name, needed] : cases) {
    std::uint8_t data[4];
    std::uint32_t size = sizeof data;
    std::uint32_t type = 0;
    EXPECT_EQ(Registry().regQueryValueEx(key.get(), name, &type, data, &size),
              234u)
        << name;
    EXPECT_EQ(size, needed) << name;
  }
}

TEST_F(RegistryContract, ValueStoredWithoutTerminatorGetsNoneOrOneAdded) {
  world->setValue(Scratch("Raw"), "Binary", {'a', 'b', 'c'}, kRegBinary);
  world->setValue(Scratch("Raw"), "String", {'a', 'b', 'c'}, kRegSz);
  KeyOwner key(Registry());
  ASSERT_EQ(Open(Scratch("Raw"), platform::kKeyRead, key),
            platform::kErrorSuccess);

  std::uint8_t data[8] = {'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
  std::uint32_t size = sizeof data;
  ASSERT_EQ(
      Registry().regQueryValueEx(key.get(), "Binary", nullptr, data, &size),
      platform::kErrorSuccess);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::string(data, data + 4), "abcz");

  // A reader of a string value must terminate it itself: Windows and the
  // fake give the stored bytes, Wine adds a terminator where there is room.
  size = sizeof data;
  ASSERT_EQ(
      Registry().regQueryValueEx(key.get(), "String", nullptr, data, &size),
      platform::kErrorSuccess);
  EXPECT_EQ(std::string(data, data + 3), "abc");
  EXPECT_TRUE(size == 3 || (size == 4 && data[3] == 0)) << size;
}

// --- The wide query: the data as stored, sizes in bytes.

// UTF-16 little-endian bytes of text, with a terminator when asked.
std::vector<std::uint8_t> Utf16(std::u16string_view text, bool terminated) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  if (terminated) {
    bytes.insert(bytes.end(), {0, 0});
  }
  return bytes;
}

// A string set through the wide function comes back through it whole,
// whatever the code page holds; set through the ANSI function it is kept
// as its UTF-16 text, which the wide query gives.
TEST_F(RegistryContract, WideQueryGivesTheTextAsStored) {
  const std::u16string cyrillic = u"C:\\\u0410\u0433\u0435\u043D\u0442";
  world->setWideValue(Scratch("Wide"), "Path", Utf16(cyrillic, true), kRegSz);
  world->setValue(Scratch("Wide"), "Ansi",
                  {'C', ':', '\\', 'C', 'a', 'f', 0xE9, 0}, kRegSz);
  KeyOwner key(Registry());
  ASSERT_EQ(Open(Scratch("Wide"), platform::kKeyRead, key),
            platform::kErrorSuccess);
  const std::pair<const char16_t*, std::u16string> cases[] = {
      {u"Path", cyrillic}, {u"ansi", u"C:\\Caf\u00E9"}};
  for (const auto& [name, text] : cases) {
    std::uint8_t data[64] = {};
    std::uint32_t size = sizeof data;
    std::uint32_t type = 0;
    ASSERT_EQ(Registry().regQueryValueExW(key.get(), name, &type, data, &size),
              platform::kErrorSuccess);
    EXPECT_EQ(type, kRegSz);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + size), Utf16(text, true));
  }
  std::uint32_t size = 8;
  std::uint8_t data[8];
  EXPECT_EQ(
      Registry().regQueryValueExW(key.get(), u"Absent", nullptr, data, &size),
      platform::kErrorFileNotFound);
}

// The ANSI query of the same text turns what the code page lacks into '?'
// and, worse, a Latin letter it lacks into its best fit: "C:\Āgent" reads
// as "C:\Agent", another directory's name. Hence the wide read.
TEST_F(RegistryContract, AnsiQueryOfTextTheCodePageLacksLosesIt) {
  if (world->ansiCodePage() != 1252) {
    GTEST_SKIP() << "the figures are those of code page 1252";
  }
  world->setWideValue(Scratch("Lossy"), "Cyrillic",
                      Utf16(u"C:\\\u0410\u0433\u0435\u043D\u0442", true),
                      kRegSz);
  world->setWideValue(Scratch("Lossy"), "Macron",
                      Utf16(u"C:\\\u0100gent", true), kRegSz);
  KeyOwner key(Registry());
  ASSERT_EQ(Open(Scratch("Lossy"), platform::kKeyRead, key),
            platform::kErrorSuccess);
  const std::pair<const char*, std::string> cases[] = {
      {"Cyrillic", "C:\\?????"}, {"Macron", "C:\\Agent"}};
  for (const auto& [name, text] : cases) {
    char data[32] = {};
    std::uint32_t size = sizeof data;
    ASSERT_EQ(Registry().regQueryValueEx(key.get(), name, nullptr,
                                         reinterpret_cast<std::uint8_t*>(data),
                                         &size),
              platform::kErrorSuccess);
    EXPECT_EQ(size, text.size() + 1) << name;
    EXPECT_EQ(std::string(data), text) << name;
  }
}

// Too small a buffer: 234 and the size needed, in bytes; an odd count of
// bytes is kept and given as stored; a string stored without a terminator
// is given without one (Wine adds one where there is room).
TEST_F(RegistryContract, WideQueryCountsBytesAndGivesOddCountsAsStored) {
  world->setWideValue(Scratch("Sizes"), "Path", Utf16(u"C:\\Agent", true),
                      kRegSz);
  world->setWideValue(Scratch("Sizes"), "Odd", {'A', 0, 'B'}, kRegBinary);
  world->setWideValue(Scratch("Sizes"), "Bare", Utf16(u"abc", false), kRegSz);
  KeyOwner key(Registry());
  ASSERT_EQ(Open(Scratch("Sizes"), platform::kKeyRead, key),
            platform::kErrorSuccess);
  std::uint8_t data[32];
  std::uint32_t size = 17;
  EXPECT_EQ(
      Registry().regQueryValueExW(key.get(), u"Path", nullptr, data, &size),
      platform::kErrorMoreData);
  EXPECT_EQ(size, 18u);
  size = 18;
  EXPECT_EQ(
      Registry().regQueryValueExW(key.get(), u"Path", nullptr, data, &size),
      platform::kErrorSuccess);
  EXPECT_EQ(size, 18u);

  size = 2;
  EXPECT_EQ(
      Registry().regQueryValueExW(key.get(), u"Odd", nullptr, data, &size),
      platform::kErrorMoreData);
  EXPECT_EQ(size, 3u);
  std::fill(std::begin(data), std::end(data), std::uint8_t{'z'});
  size = 3;
  ASSERT_EQ(
      Registry().regQueryValueExW(key.get(), u"Odd", nullptr, data, &size),
      platform::kErrorSuccess);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::vector<std::uint8_t>(data, data + 4),
            (std::vector<std::uint8_t>{'A', 0, 'B', 'z'}));

  std::fill(std::begin(data), std::end(data), std::uint8_t{'z'});
  size = sizeof data;
  ASSERT_EQ(
      Registry().regQueryValueExW(key.get(), u"Bare", nullptr, data, &size),
      platform::kErrorSuccess);
  EXPECT_EQ(std::vector<std::uint8_t>(data, data + 6), Utf16(u"abc", false));
  EXPECT_TRUE(size == 6 || (size == 8 && data[6] == 0 && data[7] == 0)) << size;
}

TEST_F(RegistryContract, SubkeyDeletesThroughParentOpenedForReading) {
  world->createKey(Scratch("Leaf"));
  KeyOwner key(Registry());
  OpenScratch(key);
  EXPECT_EQ(Registry().regDeleteKey(key.get(), "Leaf"),
            platform::kErrorSuccess);
  EXPECT_FALSE(world->keyExists(Scratch("Leaf")));
}

// --- The registry views of a 32-bit program on 64-bit Windows.

class RegistryViewContract : public RegistryContract {
 protected:
  void SetUp() override {
    RegistryContract::SetUp();
    bool wow64 = false;
    ASSERT_EQ(world->systemInfo().isWow64Process(wow64),
              platform::kErrorSuccess);
    if (!wow64) {
      GTEST_SKIP() << "32-bit Windows has one view: the flags are ignored";
    }
  }
};

// A key written in the 64-bit view is not there for a 32-bit program's
// own calls; KEY_WOW64_64KEY reaches it, and reaches nothing of the 32-bit
// view.
TEST_F(RegistryViewContract, TheViewsHoldTheirOwnKeys) {
  world->createKeyIn64BitView(Scratch("Only64"));
  world->createKey(Scratch("Only32"));
  const std::pair<std::string, std::uint32_t> cases[] = {
      {"Only64", platform::kKeyRead},
      {"Only32", platform::kKeyRead | platform::kKeyWow6464Key}};
  for (const auto& [name, access] : cases) {
    KeyOwner key(Registry());
    EXPECT_EQ(Open(Scratch(name), access, key), platform::kErrorFileNotFound)
        << name;
  }
  const std::pair<std::string, std::uint32_t> found[] = {
      {"Only64", platform::kKeyRead | platform::kKeyWow6464Key},
      {"Only32", platform::kKeyRead},
      {"Only32", platform::kKeyRead | platform::kKeyWow6432Key}};
  for (const auto& [name, access] : found) {
    KeyOwner key(Registry());
    EXPECT_EQ(Open(Scratch(name), access, key), platform::kErrorSuccess)
        << name << " " << access;
  }
}

// RegDeleteKeyExA deletes in the view it names, through a parent opened in
// that view; the same key in the other view stays.
TEST_F(RegistryViewContract, DeleteKeyExDeletesInTheViewItNames) {
  world->createKeyIn64BitView(Scratch("Twin"));
  world->createKey(Scratch("Twin"));
  KeyOwner parent64(Registry());
  ASSERT_EQ(Open(world->registryScratch(),
                 platform::kKeyRead | platform::kKeyWow6464Key, parent64),
            platform::kErrorSuccess);
  EXPECT_EQ(Registry().regDeleteKeyEx(parent64.get(), "Twin",
                                      platform::kKeyWow6464Key),
            platform::kErrorSuccess);
  EXPECT_FALSE(world->keyExistsIn64BitView(Scratch("Twin")));
  EXPECT_TRUE(world->keyExists(Scratch("Twin")));
  EXPECT_EQ(Registry().regDeleteKeyEx(parent64.get(), "Twin",
                                      platform::kKeyWow6464Key),
            platform::kErrorFileNotFound);

  KeyOwner parent32(Registry());
  OpenScratch(parent32);
  EXPECT_EQ(Registry().regDeleteKeyEx(parent32.get(), "Twin",
                                      platform::kKeyWow6432Key),
            platform::kErrorSuccess);
  EXPECT_FALSE(world->keyExists(Scratch("Twin")));
}

// Windows does not remember the view a key was opened in: a subkey opened
// or deleted through it without the flag is looked for in the 32-bit view,
// as the fake has it. Wine 8 opens and deletes below a key of its own
// SOFTWARE in that key's view, so there either outcome is taken; the
// program gives the flag to every call in the 64-bit view.
TEST_F(RegistryViewContract, ACallWithoutTheFlagIsInTheProgramsOwnView) {
  world->createKeyIn64BitView(Scratch("Parent\\Child"));
  KeyOwner parent64(Registry());
  ASSERT_EQ(Open(Scratch("Parent"),
                 platform::kKeyRead | platform::kKeyWow6464Key, parent64),
            platform::kErrorSuccess);
  KeyOwner child(Registry());
  const platform::Error openError = Registry().regOpenKeyEx(
      parent64.get(), "Child", platform::kKeyRead, child.receive());
  child.reset();
  const platform::Error deleteError =
      Registry().regDeleteKey(parent64.get(), "Child");
  if (world->underWine()) {
    EXPECT_TRUE(openError == platform::kErrorSuccess ||
                openError == platform::kErrorFileNotFound)
        << openError;
  } else {
    EXPECT_EQ(openError, platform::kErrorFileNotFound);
    EXPECT_EQ(deleteError, platform::kErrorFileNotFound);
    EXPECT_TRUE(world->keyExistsIn64BitView(Scratch("Parent\\Child")));
  }
}

TEST_F(RegistryContract, ClosingUnopenedKeyIsInvalidHandle) {
  EXPECT_EQ(Registry().regCloseKey(platform::KeyHandle{}),
            platform::kErrorInvalidHandle);
}

}  // namespace
}  // namespace contract
