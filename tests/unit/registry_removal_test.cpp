#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agent_keys.h"
#include "registry/remove_product_registry.h"
#include "support.h"

namespace {

const std::string kVersion =
    "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion";

// Every key the removal opens, in order, with its access mask, on a machine
// holding the whole agent tree and only this product in the list.
const std::vector<std::string> kOpens = {
    kVersion + " 0x20019",
    kVersion + "\\Compression 0xF003F",
    kVersion + " 0xF003F",
    kVersion + "\\Encryption 0xF003F",
    kVersion + " 0xF003F",
    kVersion + " 0xF003F",
    "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent 0xF003F",
    "HKLM\\SOFTWARE\\kelvarn 0xF003F",
    "HKLM\\SOFTWARE\\Kelvarn\\Products 0xF003F",
    "HKLM\\SOFTWARE\\kelvarn 0xF003F",
    "HKLM\\SOFTWARE\\kelvarn 0x20019",
    "HKLM\\SOFTWARE 0xF003F",
};

// The deletion each open leads to (empty where the open deletes no key).
const std::vector<std::string> kDeletions = {
    kVersion + "\\common",
    kVersion + "\\Compression\\pkw",
    kVersion + "\\compression",
    kVersion + "\\Encryption\\FW",
    kVersion + "\\encryption",
    kVersion + "\\parameters",
    "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion",
    "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent",
    "",
    "HKLM\\SOFTWARE\\kelvarn\\Products",
    "",
    "HKLM\\SOFTWARE\\kelvarn",
};

struct RegistryRemoval : ::testing::Test {
  void Remove() {
    registry::RemoveProductRegistry(machine.registry(), noReport,
                                    {{registry::kOwnView}, std::nullopt});
  }

  fake::Machine machine;
  report::Report noReport;  // the lines are the report's tests' concern
};

TEST_F(RegistryRemoval, OpensEachKeyWithItsAccessAndDeletesLeavesFirst) {
  test::AddAgentRegistry(machine.registry());
  Remove();

  EXPECT_EQ(test::CallArgs(machine.log(), "RegOpenKeyExA"), kOpens);
  std::vector<std::string> deletions;
  for (const std::string& deletion : kDeletions) {
    if (!deletion.empty()) {
      deletions.push_back(deletion);
    }
  }
  EXPECT_EQ(test::CallArgs(machine.log(), "RegDeleteKeyA"), deletions);
  EXPECT_FALSE(machine.registry().keyExists(test::kProductsKey));
  EXPECT_FALSE(machine.registry().keyExists(test::kMakerKey));
  EXPECT_TRUE(machine.registry().keyExists("SOFTWARE"));
  EXPECT_EQ(machine.openHandleCount(), 0u);
  EXPECT_EQ(machine.badCloses(), 0u);
}

// Whichever key refuses to open, that step alone is passed over (with the
// steps that depend on it) and every key that did open is closed.
TEST_F(RegistryRemoval, EachStepIsPassedOverWhenItsKeyDoesNotOpen) {
  for (std::size_t refused = 0; refused < kOpens.size(); ++refused) {
    SCOPED_TRACE("refused open #" + std::to_string(refused));
    fake::Machine local;
    test::AddAgentRegistry(local.registry());
    std::size_t opens = 0;
    local.faults().setHook([&](const fake::Call& call) -> platform::Error {
      if (call.op != "RegOpenKeyExA") {
        return 0;
      }
      return opens++ == refused ? platform::kErrorAccessDenied : 0;
    });
    registry::RemoveProductRegistry(local.registry(), noReport,
                                    {{registry::kOwnView}, std::nullopt});

    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kDeletions.size(); ++i) {
      const bool listKept = refused == 8 && i == 9;        // flag stays false
      const bool makerChecked = refused == 10 && i == 11;  // no value check
      if (i != refused && !listKept && !makerChecked &&
          !kDeletions[i].empty()) {
        expected.push_back(kDeletions[i]);
      }
    }
    EXPECT_EQ(test::CallArgs(local.log(), "RegDeleteKeyA"), expected);
    EXPECT_EQ(local.openHandleCount(), 0u);
    EXPECT_EQ(local.badCloses(), 0u);
  }
}

TEST_F(RegistryRemoval, AnotherProductKeepsTheListAndTheMakersKey) {
  test::AddAgentRegistry(machine.registry());
  machine.registry().setString(test::kProductsKey, "OtherProduct", "7");
  Remove();

  EXPECT_TRUE(machine.registry().keyExists(test::kProductsKey));
  EXPECT_FALSE(machine.registry().keyExists(test::kAgentKey));
  EXPECT_FALSE(
      machine.registry().valueExists(test::kProductsKey, test::kProductEntry));
  EXPECT_EQ(machine.registry().value(test::kProductsKey, "OtherProduct"),
            (std::vector<std::uint8_t>{'7', 0}));
}

TEST_F(RegistryRemoval, AListWithoutThisProductIsLeftAsItIs) {
  machine.registry().setString(test::kProductsKey, "OtherProduct", "7");
  const std::vector<std::string> before = machine.registry().snapshot();
  Remove();
  EXPECT_EQ(machine.registry().snapshot(), before);
}

// Only a maker's key with nothing left in it goes: a value or a subkey left
// there belongs to someone else.
TEST_F(RegistryRemoval, TheMakersKeyStaysWhileAnythingIsLeftInIt) {
  struct Case {
    const char* name;
    void (*setUp)(fake::FakeRegistry&);
  };
  const Case cases[] = {
      {"value",
       [](fake::FakeRegistry& r) {
         r.setString(test::kMakerKey, "Licence", "k");
       }},
      {"subkey",
       [](fake::FakeRegistry& r) {
         r.createKey("SOFTWARE\\kelvarn\\OtherProduct");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Machine local;
    test::AddAgentRegistry(local.registry());
    c.setUp(local.registry());
    registry::RemoveProductRegistry(local.registry(), noReport,
                                    {{registry::kOwnView}, std::nullopt});
    EXPECT_TRUE(local.registry().keyExists(test::kMakerKey));
    EXPECT_FALSE(local.registry().keyExists(test::kProductsKey));
    EXPECT_FALSE(local.registry().keyExists(test::kAgentKey));
  }
}

TEST_F(RegistryRemoval, AValueNameTooLongForTheBufferStillCountsAsAValue) {
  test::AddAgentRegistry(machine.registry());
  machine.registry().setString(test::kProductsKey, std::string(255, 'N'), "x");
  Remove();
  EXPECT_TRUE(machine.registry().keyExists(test::kProductsKey));
  EXPECT_TRUE(machine.registry().keyExists(test::kProductsKey));
  EXPECT_TRUE(machine.registry().valueExists(test::kProductsKey,
                                             std::string(255, 'N')));
}

TEST_F(RegistryRemoval, AnUnknownSubkeyKeepsItselfAndItsAncestors) {
  test::AddAgentRegistry(machine.registry());
  machine.registry().createKey(
      "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\parameters\\Added");
  Remove();
  EXPECT_TRUE(machine.registry().keyExists(
      "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\parameters\\Added"));
  EXPECT_FALSE(machine.registry().keyExists(test::kCommonKey));
  EXPECT_FALSE(machine.registry().keyExists(
      "SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\Compression"));
  EXPECT_FALSE(machine.registry().keyExists(test::kProductsKey));
}

TEST_F(RegistryRemoval, ASecondRunFindsNothingAndChangesNothing) {
  test::AddAgentRegistry(machine.registry());
  machine.registry().setString(test::kProductsKey, "OtherProduct", "7");
  Remove();
  const std::vector<std::string> after = machine.registry().snapshot();
  Remove();
  EXPECT_EQ(machine.registry().snapshot(), after);
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

}  // namespace
