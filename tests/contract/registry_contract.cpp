// What the program relies on of the registry operations.
#include <cstring>
#include <string>
#include <vector>

#include "contract/contract_test.h"
#include "platform/handles.h"

namespace contract {
namespace {

using platform::KeyOwner;

class RegistryContract : public ContractTest {
 protected:
  platform::Registry& registry() { return world->registry(); }
  std::string scratch(const std::string& below) {
    return world->registryScratch() + "\\" + below;
  }
  platform::Error open(const std::string& path, std::uint32_t access,
                       KeyOwner& key) {
    return registry().regOpenKeyEx(platform::kHkeyLocalMachine, path.c_str(),
                                   access, key.receive());
  }
  // The scratch key, opened for reading only.
  void openScratch(KeyOwner& key) {
    ASSERT_EQ(open(world->registryScratch(), platform::kKeyRead, key),
              platform::kErrorSuccess);
  }
};

TEST_F(RegistryContract, KeyNamesCompareWithoutRegardToCase) {
  world->createKey(scratch("MiXed\\Case"));
  KeyOwner key(registry());
  EXPECT_EQ(open(scratch("mixed\\CASE"), platform::kKeyRead, key),
            platform::kErrorSuccess);
  key.reset();
  KeyOwner parent(registry());
  openScratch(parent);
  EXPECT_EQ(registry().regDeleteKey(parent.get(), "MIXED\\case"),
            platform::kErrorSuccess);
  EXPECT_FALSE(world->keyExists(scratch("MiXed\\Case")));
}

TEST_F(RegistryContract, MissingKeyOrValueIsFileNotFound) {
  world->createKey(scratch("Present"));
  KeyOwner missing(registry());
  EXPECT_EQ(open(scratch("Absent"), platform::kKeyRead, missing),
            platform::kErrorFileNotFound);
  EXPECT_FALSE(missing.valid());

  KeyOwner key(registry());
  ASSERT_EQ(open(scratch("Present"), platform::kKeyAllAccess, key),
            platform::kErrorSuccess);
  std::uint8_t data[16];
  std::uint32_t size = sizeof data;
  EXPECT_EQ(
      registry().regQueryValueEx(key.get(), "Absent", nullptr, data, &size),
      platform::kErrorFileNotFound);
  EXPECT_EQ(registry().regDeleteValue(key.get(), "Absent"),
            platform::kErrorFileNotFound);
  EXPECT_EQ(registry().regDeleteKey(key.get(), "Absent"),
            platform::kErrorFileNotFound);
}

TEST_F(RegistryContract, DeletingKeyWithSubkeysIsRefused) {
  world->createKey(scratch("Parent\\Child"));
  KeyOwner key(registry());
  openScratch(key);
  EXPECT_EQ(registry().regDeleteKey(key.get(), "Parent"),
            platform::kErrorAccessDenied);
  EXPECT_TRUE(world->keyExists(scratch("Parent\\Child")));
  EXPECT_EQ(registry().regDeleteKey(key.get(), "Parent\\Child"),
            platform::kErrorSuccess);
  EXPECT_EQ(registry().regDeleteKey(key.get(), "Parent"),
            platform::kErrorSuccess);
  EXPECT_FALSE(world->keyExists(scratch("Parent")));
}

TEST_F(RegistryContract, SubkeyNameWithLeadingBackslashIsBadPathname) {
  world->createKey(scratch("Leaf"));
  KeyOwner key(registry());
  openScratch(key);
  EXPECT_EQ(registry().regDeleteKey(key.get(), "\\Leaf"),
            platform::kErrorBadPathname);
  KeyOwner leaf(registry());
  EXPECT_EQ(registry().regOpenKeyEx(key.get(), "\\Leaf", platform::kKeyRead,
                                    leaf.receive()),
            platform::kErrorBadPathname);
  EXPECT_TRUE(world->keyExists(scratch("Leaf")));
}

TEST_F(RegistryContract, DeletedKeysOpenHandleFailsWithKeyDeletedYetCloses) {
  world->setValue(scratch("Doomed"), "Path", {'C', ':', 0}, kRegSz);
  platform::KeyHandle doomed;
  ASSERT_EQ(registry().regOpenKeyEx(platform::kHkeyLocalMachine,
                                    scratch("Doomed").c_str(),
                                    platform::kKeyRead, doomed),
            platform::kErrorSuccess);
  KeyOwner parent(registry());
  openScratch(parent);
  EXPECT_EQ(registry().regDeleteKey(parent.get(), "Doomed"),
            platform::kErrorSuccess);
  std::uint32_t size = 0;
  EXPECT_EQ(registry().regQueryValueEx(doomed, "Path", nullptr, nullptr, &size),
            1018u);
  EXPECT_EQ(registry().regCloseKey(doomed), platform::kErrorSuccess);
  EXPECT_EQ(registry().regCloseKey(doomed), platform::kErrorInvalidHandle);
}

TEST_F(RegistryContract, EnumeratingValuesEndsWithNoMoreItems) {
  world->createKey(scratch("Empty"));
  world->setValue(scratch("Named"), "ProductEntryName", {1}, kRegBinary);
  KeyOwner empty(registry());
  ASSERT_EQ(open(scratch("Empty"), platform::kKeyRead, empty),
            platform::kErrorSuccess);
  char name[32];
  std::uint32_t size = sizeof name;
  EXPECT_EQ(registry().regEnumValue(empty.get(), 0, name, &size),
            platform::kErrorNoMoreItems);

  KeyOwner named(registry());
  ASSERT_EQ(open(scratch("Named"), platform::kKeyRead, named),
            platform::kErrorSuccess);
  size = 4;
  EXPECT_EQ(registry().regEnumValue(named.get(), 0, name, &size),
            platform::kErrorMoreData);
  size = sizeof name;
  ASSERT_EQ(registry().regEnumValue(named.get(), 0, name, &size),
            platform::kErrorSuccess);
  EXPECT_STREQ(name, "ProductEntryName");
  EXPECT_EQ(size, std::strlen("ProductEntryName"));
  size = sizeof name;
  EXPECT_EQ(registry().regEnumValue(named.get(), 1, name, &size),
            platform::kErrorNoMoreItems);
}

// A key's first subkey tells why its deletion is refused with 5: it still
// has subkeys. The name comes as stored; the list ends with 259.
TEST_F(RegistryContract, EnumeratingSubkeysGivesTheirNamesThenNoMoreItems) {
  world->createKey(scratch("Parent\\Products"));
  world->createKey(scratch("Leaf"));
  KeyOwner leaf(registry());
  ASSERT_EQ(open(scratch("Leaf"), platform::kKeyRead, leaf),
            platform::kErrorSuccess);
  char name[32];
  std::uint32_t size = sizeof name;
  EXPECT_EQ(registry().regEnumKeyEx(leaf.get(), 0, name, &size),
            platform::kErrorNoMoreItems);

  KeyOwner parent(registry());
  ASSERT_EQ(open(scratch("Parent"), platform::kKeyRead, parent),
            platform::kErrorSuccess);
  size = 4;
  EXPECT_EQ(registry().regEnumKeyEx(parent.get(), 0, name, &size),
            platform::kErrorMoreData);
  size = sizeof name;
  ASSERT_EQ(registry().regEnumKeyEx(parent.get(), 0, name, &size),
            platform::kErrorSuccess);
  EXPECT_STREQ(name, "Products");
  EXPECT_EQ(size, std::strlen("Products"));
  size = sizeof name;
  EXPECT_EQ(registry().regEnumKeyEx(parent.get(), 1, name, &size),
            platform::kErrorNoMoreItems);
}

TEST_F(RegistryContract, ValueTooBigForBufferGivesMoreDataAndSizeNeeded) {
  const std::vector<std::uint8_t> path = {'C', ':', '\\', 'A', 'g',
                                          'e', 'n', 't',  0};
  world->setValue(scratch("Values"), "Path", path, kRegSz);
  world->setValue(scratch("Values"), "Blob", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
                  kRegBinary);
  KeyOwner key(registry());
  ASSERT_EQ(open(scratch("Values"), platform::kKeyRead, key),
            platform::kErrorSuccess);
  const std::pair<const char*, std::uint32_t> cases[] = {{"Path", 9},
                                                         {"Blob", 10}};
  for (const auto& [name, needed] : cases) {
    std::uint8_t data[4];
    std::uint32_t size = sizeof data;
    std::uint32_t type = 0;
    EXPECT_EQ(registry().regQueryValueEx(key.get(), name, &type, data, &size),
              234u)
        << name;
    EXPECT_EQ(size, needed) << name;
  }
}

TEST_F(RegistryContract, ValueStoredWithoutTerminatorGetsNoneOrOneAdded) {
  world->setValue(scratch("Raw"), "Binary", {'a', 'b', 'c'}, kRegBinary);
  world->setValue(scratch("Raw"), "String", {'a', 'b', 'c'}, kRegSz);
  KeyOwner key(registry());
  ASSERT_EQ(open(scratch("Raw"), platform::kKeyRead, key),
            platform::kErrorSuccess);

  std::uint8_t data[8] = {'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
  std::uint32_t size = sizeof data;
  ASSERT_EQ(
      registry().regQueryValueEx(key.get(), "Binary", nullptr, data, &size),
      platform::kErrorSuccess);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(std::string(data, data + 4), "abcz");

  // A reader of a string value must terminate it itself: Windows and the
  // fake give the stored bytes, Wine adds a terminator where there is room.
  size = sizeof data;
  ASSERT_EQ(
      registry().regQueryValueEx(key.get(), "String", nullptr, data, &size),
      platform::kErrorSuccess);
  EXPECT_EQ(std::string(data, data + 3), "abc");
  EXPECT_TRUE(size == 3 || (size == 4 && data[3] == 0)) << size;
}

TEST_F(RegistryContract, SubkeyDeletesThroughParentOpenedForReading) {
  world->createKey(scratch("Leaf"));
  KeyOwner key(registry());
  openScratch(key);
  EXPECT_EQ(registry().regDeleteKey(key.get(), "Leaf"),
            platform::kErrorSuccess);
  EXPECT_FALSE(world->keyExists(scratch("Leaf")));
}

TEST_F(RegistryContract, ClosingUnopenedKeyIsInvalidHandle) {
  EXPECT_EQ(registry().regCloseKey(platform::KeyHandle{}),
            platform::kErrorInvalidHandle);
}

}  // namespace
}  // namespace contract
