#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "agent_keys.h"
#include "registry/remove_product_registry.h"
#include "support.h"

namespace {

// Call arguments are compared as exact text, so letter case counts in these tables although the
// registry ignores it in key names: the product list is opened under "Kelvarn", the steps around
// it use "kelvarn".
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

// GoogleTest builds a new fixture for each TEST_F, so machine starts with an empty registry and
// call log. Tests that loop over cases make their own local machine instead, because keys and
// logged calls would otherwise carry over from one pass to the next.
struct RegistryRemoval : ::testing::Test {
  void Remove() {
    // The last argument pairs the views to clean with the view whose install path is to be kept.
    // Here that is the program's own view and no kept path, so the whole tree may go.
    registry::RemoveProductRegistry(machine.registry(), noReport,
                                    {{registry::kOwnView}, std::nullopt});
  }

  fake::Machine machine;
  report::Report noReport;  // the lines are the report's tests' concern
};

TEST_F(RegistryRemoval, OpensEachKeyWithItsAccessAndDeletesLeavesFirst) {
  test::AddAgentRegistry(machine.registry());
  Remove();

  // The removal's opens must match in number, order and access mask. An additional open, even one
  // that changes nothing, fails here and would also shift the positions the next test relies on.
  EXPECT_EQ(test::CallArgs(machine.log(), "RegOpenKeyExA"), kOpens);
  std::vector<std::string> deletions;
  // The empty entries stand only to keep the two tables in step. Without them, 10 of the 12 opens
  // lead to a deletion.
  for (const std::string& deletion : kDeletions) {
    if (!deletion.empty()) {
      deletions.push_back(deletion);
    }
  }
  EXPECT_EQ(test::CallArgs(machine.log(), "RegDeleteKeyA"), deletions);
  EXPECT_FALSE(machine.registry().keyExists(test::kProductsKey));
  EXPECT_FALSE(machine.registry().keyExists(test::kMakerKey));
  // The last open is SOFTWARE itself, as the parent of the maker's key. It is shared with other
  // programs and must outlive the removal.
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
    // Counts only RegOpenKeyExA calls, from zero, so its value is the position in kOpens. Counting
    // other registry calls too would refuse the wrong step.
    std::size_t opens = 0;
    local.faults().setHook([&](const fake::Call& call) -> platform::Error {
      if (call.op != "RegOpenKeyExA") {
        return 0;
      }
      // The counter advances on refused and granted opens alike, so exactly one open fails in each
      // pass. Returning 0 lets the call go on as usual.
      return opens++ == refused ? platform::kErrorAccessDenied : 0;
    });
    registry::RemoveProductRegistry(local.registry(), noReport,
                                    {{registry::kOwnView}, std::nullopt});

    std::vector<std::string> expected;
    for (std::size_t i = 0; i < kDeletions.size(); ++i) {
      // Positions 8 and 10 delete nothing themselves but decide about the step after them. If the
      // product list cannot be opened (8), nothing shows that it became empty, so position 9 must
      // not delete it. If the maker's key cannot be checked for values (10), position 11 must not
      // delete that key.
      const bool listKept = refused == 8 && i == 9;        // flag stays false
      const bool makerChecked = refused == 10 && i == 11;  // no value check
      // Each pass expects 9 deletions of the 10. With refused = 1 only "pkw" drops out; with
      // refused = 8 the entry at 8 is empty anyway and the list at 9 drops out instead.
      if (i != refused && !listKept && !makerChecked &&
          !kDeletions[i].empty()) {
        expected.push_back(kDeletions[i]);
      }
    }
    // The log holds attempts, not successes. With refused = 1 the "pkw" key stays, so deleting its
    // parent "compression" cannot succeed, yet that call and the ones for the keys above it are
    // still expected.
    EXPECT_EQ(test::CallArgs(local.log(), "RegDeleteKeyA"), expected);
    EXPECT_EQ(local.openHandleCount(), 0u);
    EXPECT_EQ(local.badCloses(), 0u);
  }
}

TEST_F(RegistryRemoval, AnotherProductKeepsTheListAndTheMakersKey) {
  test::AddAgentRegistry(machine.registry());
  // One foreign value is enough to keep the list, and the list, being a subkey, in turn keeps the
  // maker's key above it.
  machine.registry().setString(test::kProductsKey, "OtherProduct", "7");
  Remove();

  EXPECT_TRUE(machine.registry().keyExists(test::kProductsKey));
  EXPECT_FALSE(machine.registry().keyExists(test::kAgentKey));
  EXPECT_FALSE(
      machine.registry().valueExists(test::kProductsKey, test::kProductEntry));
  // A REG_SZ value is stored with its terminator, so "7" is two bytes.
  EXPECT_EQ(machine.registry().value(test::kProductsKey, "OtherProduct"),
            (std::vector<std::uint8_t>{'7', 0}));
}

TEST_F(RegistryRemoval, AListWithoutThisProductIsLeftAsItIs) {
  // No agent tree is added here. The removal must find that its own entry is absent and leave the
  // list, rather than judge the list by its presence alone.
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
    // A plain function pointer is enough because the lambdas below capture nothing; the registry
    // to fill is passed in.
    void (*setUp)(fake::FakeRegistry&);
  };
  const Case cases[] = {
      {"value",
       [](fake::FakeRegistry& r) {
         // RegDeleteKeyA deletes a key together with its values, so the removal has to look for
         // values itself before it asks.
         r.setString(test::kMakerKey, "Licence", "k");
       }},
      {"subkey",
       [](fake::FakeRegistry& r) {
         // A subkey needs no such look beforehand: RegDeleteKeyA refuses a key that still has
         // subkeys.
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
  // If the error for a name that does not fit were taken for the end of the values, the list would
  // seem empty and be deleted with this value in it.
  machine.registry().setString(test::kProductsKey, std::string(255, 'N'), "x");
  Remove();
  EXPECT_TRUE(machine.registry().keyExists(test::kProductsKey));
  EXPECT_TRUE(machine.registry().keyExists(test::kProductsKey));
  EXPECT_TRUE(machine.registry().valueExists(test::kProductsKey,
                                             std::string(255, 'N')));
}

TEST_F(RegistryRemoval, AnUnknownSubkeyKeepsItselfAndItsAncestors) {
  test::AddAgentRegistry(machine.registry());
  // The removal deletes keys by name and does not clear whatever it finds. "Added" makes the
  // deletion of "parameters" fail, and so those of "currentversion" and the agent's key, while
  // siblings and the product list still go.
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
  // The other product's entry keeps the list and the maker's key in place, so the second run meets
  // keys it could still damage.
  machine.registry().setString(test::kProductsKey, "OtherProduct", "7");
  Remove();
  const std::vector<std::string> after = machine.registry().snapshot();
  Remove();
  EXPECT_EQ(machine.registry().snapshot(), after);
  EXPECT_EQ(machine.openHandleCount(), 0u);
}

// --- The install path kept for the next run, and the 64-bit view.

using fake::RegistryView;

// What the registry holds in a view, as one sorted line per key and value.
std::vector<std::string> Held(fake::Machine& machine, RegistryView view) {
  return machine.registry().snapshot(view);
}

// Kept for the next run: "Path" and the keys above it, nothing else of the
// tree (other values there go too); the product entry goes as always.
TEST_F(RegistryRemoval, AKeptInstallPathKeepsThePathAndTheKeysAboveIt) {
  machine.files().addDirectory(test::kTemp);
  test::AddAgentRegistry(machine.registry());
  machine.registry().setString(test::kCommonKey, "Version", "4.2");
  machine.registry().setString(test::kCurrentVersionKey, "Installed", "1");
  machine.registry().setString(test::kProductsKey, "OtherProduct", "7");
  report::Report report = test::StartStepReport(machine);
  registry::RemoveProductRegistry(machine.registry(), report,
                                  {{registry::kOwnView}, registry::kOwnView});
  report = report::Report();

  EXPECT_EQ(
      Held(machine, RegistryView::k32),
      (std::vector<std::string>{
          // NOLINTBEGIN(bugprone-suspicious-missing-comma)
          "HKLM\\SOFTWARE", "HKLM\\SOFTWARE\\kelvarn",
          "HKLM\\SOFTWARE\\kelvarn\\Products",
          "HKLM\\SOFTWARE\\kelvarn\\Products : OtherProduct = REG_SZ "
          "\"7\\x00\"",
          "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent",
          "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion",
          "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\common",
          "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\common : "
          "Path = REG_SZ \"C:\\Agent\\x00\"",
          // NOLINTEND(bugprone-suspicious-missing-comma)
      }))
      << test::Joined(Held(machine, RegistryView::k32));
  const std::vector<std::string> lines = test::StepLines(machine);
  const std::string kept =
      ", for the next run to finish what this run left (the Result line "
      "says what)";
  // NOLINTBEGIN(bugprone-suspicious-missing-comma)
  for (const std::string& line : std::vector<std::string>{
           "Registry value \"Version\" of "
           "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\"
           "currentversion\\common: deleted",
           "Registry key "
           "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion\\"
           "common: kept: it holds the install path (value Path)" +
               kept,
           "Registry value \"Installed\" of HKLM\\SOFTWARE\\kelvarn\\"
           "brimvaleagent\\currentversion: deleted",
           "Registry key "
           "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\currentversion: "
           "kept: it leads to the install path" +
               kept,
           "Registry key HKLM\\SOFTWARE\\kelvarn\\brimvaleagent: kept: it "
           "leads to the install path" +
               kept,
           std::string("Registry key HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\"
                       "currentversion\\parameters: deleted"),
       }) {
    EXPECT_TRUE(test::Has(lines, line)) << line << "\n" << test::Joined(lines);
  }
  // NOLINTEND(bugprone-suspicious-missing-comma)
  // Nothing the path needs is asked to go.
  for (const std::string& deletion :
       test::CallArgs(machine.log(), "RegDeleteKeyA")) {
    EXPECT_EQ(deletion.find("common"), std::string::npos) << deletion;
    EXPECT_NE(deletion, "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent");
  }
  EXPECT_EQ(machine.openHandleCount(), 0u);

  // The next run, whose cleanup is complete, removes the rest as always.
  Remove();
  EXPECT_FALSE(machine.registry().keyExists(test::kAgentKey));
}

// The tree and the product entry go from each view that holds them, the
// 64-bit one through RegDeleteKeyExA with KEY_WOW64_64KEY and named on its
// lines; a 64-bit view without the agent is not touched, and the same path
// is kept only in the view it was read from.
TEST_F(RegistryRemoval, EachViewThatHoldsTheAgentIsCleaned) {
  struct Case {
    const char* what;
    bool tree32;
    bool tree64;
    bool left32;  // the agent's key is left in the 32-bit view
    bool left64;
    std::optional<registry::RegistryView> keep;
  };
  const Case cases[] = {
      {"the 64-bit view only", false, true, false, false, std::nullopt},
      {"both views", true, true, false, false, std::nullopt},
      {"the 32-bit view only", true, false, false, false, std::nullopt},
      {"both, the path kept in the 64-bit view", true, true, false, true,
       registry::k64BitView},
      {"both, the path kept in the 32-bit view", true, true, true, false,
       registry::kOwnView},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Machine local;
    local.files().addDirectory(test::kTemp);
    local.registry().setString(test::kProductsKey, "OtherProduct", "7",
                               RegistryView::k64);
    if (c.tree32) {
      test::AddAgentRegistry(local.registry());
    }
    if (c.tree64) {
      test::AddAgentRegistry(local.registry(), "C:\\Agent", RegistryView::k64);
    }
    report::Report report = test::StartStepReport(local);
    registry::RemoveProductRegistry(
        local.registry(), report,
        {{registry::kOwnView, registry::k64BitView}, c.keep});
    report = report::Report();
    const std::vector<std::string> lines = test::StepLines(local);

    EXPECT_EQ(local.registry().keyExists(test::kAgentKey), c.left32);
    EXPECT_EQ(local.registry().keyExists(test::kAgentKey, RegistryView::k64),
              c.left64);
    EXPECT_FALSE(local.registry().valueExists(
        test::kProductsKey, test::kProductEntry, RegistryView::k64));
    EXPECT_TRUE(local.registry().valueExists(test::kProductsKey, "OtherProduct",
                                             RegistryView::k64));
    const std::vector<std::string> deletedIn64 =
        test::CallArgs(local.log(), "RegDeleteKeyExA");
    EXPECT_EQ(deletedIn64.empty(), !c.tree64);
    for (const std::string& deletion : deletedIn64) {
      EXPECT_TRUE(deletion.ends_with(" 0x100")) << deletion;
    }
    const std::string agent64 =
        "Registry key HKLM\\SOFTWARE\\kelvarn\\brimvaleagent (64-bit view): ";
    const std::string outcome64 =
        c.left64 ? "kept: it leads to the install path, for the next run to "
                   "finish what this run left (the Result line says what)"
                 : "deleted";
    EXPECT_EQ(test::Has(lines, agent64 + outcome64), c.tree64)
        << test::Joined(lines);
    EXPECT_EQ(local.openHandleCount(), 0u);
  }

  // Without the agent or its entry there, the 64-bit view is only looked at.
  fake::Machine clean;
  test::AddAgentRegistry(clean.registry());
  clean.registry().setString(test::kProductsKey, "OtherProduct", "7",
                             RegistryView::k64);
  const std::vector<std::string> before = Held(clean, RegistryView::k64);
  registry::RemoveProductRegistry(
      clean.registry(), noReport,
      {{registry::kOwnView, registry::k64BitView}, std::nullopt});
  EXPECT_EQ(Held(clean, RegistryView::k64), before);
  EXPECT_EQ(clean.log().count("RegDeleteKeyExA"), 0u);
  EXPECT_FALSE(clean.registry().keyExists(test::kAgentKey));
}

}  // namespace
