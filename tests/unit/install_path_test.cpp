#include "registry/install_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "agent_keys.h"
#include "app/uninstall_state.h"
#include "fake/machine.h"
#include "fake/registry_data.h"
#include "report/report.h"
#include "support.h"

namespace {

// Reads the path into the state, with no report.
bool ReadInstallPath(fake::Machine& machine, app::InstallDirectoryRead& state) {
  report::Report noReport;
  return registry::ReadInstallPath(
             machine.registry(), machine.systemInfo(), noReport,
             {registry::ViewsToRead(machine.systemInfo()), false}, state.path,
             state.view) == registry::InstallPath::kRead;
}

const char* const kCommon = test::kCommonKey;

struct Stored {
  const char* name;
  std::vector<std::uint8_t> data;
  bool read;
  std::u16string path;  // what installPath holds afterwards
};

// The text's UTF-16 bytes, with its terminator when asked, and any bytes
// after them.
std::vector<std::uint8_t> Units(const std::u16string& text, bool terminated,
                                std::vector<std::uint8_t> more = {}) {
  std::vector<std::uint8_t> data =
      fake::utf16Bytes(terminated ? text + u'\0' : text);
  data.insert(data.end(), more.begin(), more.end());
  return data;
}

// The value is read wide with a capacity of 255 UTF-16 units (510 bytes):
// 254 characters and the terminator fit, 255 characters fit only when
// stored without one, the stored type is not looked at, a trailing odd byte
// is dropped, and the text is terminated inside its buffer whatever was
// stored.
TEST(InstallPath, CapacityRulesInUtf16Units) {
  const std::u16string c254(254, u'a');
  const std::u16string c255(255, u'b');
  const std::u16string cyrillic = u"C:\\\u0410\u0433\u0435\u043D\u0442";
  const Stored cases[] = {
      {"plain", Units(u"C:\\Agent", true), true, u"C:\\Agent"},
      {"254 characters and terminator", Units(c254, true), true, c254},
      {"255 characters without terminator", Units(c255, false), true, c255},
      {"255 characters and terminator", Units(c255, true), false, u""},
      {"no terminator", Units(u"C:\\Agent", false), true, u"C:\\Agent"},
      {"binary with inner zero", Units(std::u16string(u"C:\0xy", 5), false),
       true, u"C:"},
      {"empty", {}, true, u""},
      {"outside the code page", Units(cyrillic, true), true, cyrillic},
      // 509 bytes: 254 units and a byte, which is no unit.
      {"254 characters and an odd byte", Units(c254, false, {'c'}), true, c254},
      // 511 bytes: one more than the capacity.
      {"255 characters and an odd byte", Units(c255, false, {0}), false, u""},
      {"one character and an odd byte", {'C', 0, ':'}, true, u"C"},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Machine machine;
    machine.registry().setWideValue(kCommon, "Path", c.data, 3);
    app::InstallDirectoryRead state;
    std::fill(std::begin(state.path), std::end(state.path), u'Z');
    EXPECT_EQ(ReadInstallPath(machine, state), c.read);
    ASSERT_NE(std::find(std::begin(state.path), std::end(state.path), u'\0'),
              std::end(state.path));
    EXPECT_EQ(std::u16string(state.path), c.path);
    EXPECT_EQ(machine.openHandleCount(), 0u);
  }
}

// The wide function, asked with 510 bytes; the ANSI one is never asked.
TEST(InstallPath, OpensForReadingAndAsksWideWith255Units) {
  fake::Machine machine;
  machine.registry().setString(kCommon, "Path", "C:\\Agent");
  app::InstallDirectoryRead state;
  ReadInstallPath(machine, state);
  const std::vector<fake::Call> opens = machine.log().calls("RegOpenKeyExA");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].args.at(1), "0x20019");
  const std::vector<fake::Call> queries =
      machine.log().calls("RegQueryValueExW");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0].args.at(1), "Path");
  EXPECT_EQ(queries[0].args.at(2), "510");
  EXPECT_EQ(machine.log().count("RegQueryValueExA"), 0u);
}

TEST(InstallPath, MissingKeyOrValueLeavesThePathEmpty) {
  fake::Machine noKey;
  app::InstallDirectoryRead state;
  EXPECT_FALSE(ReadInstallPath(noKey, state));
  EXPECT_EQ(std::u16string(state.path), u"");

  fake::Machine noValue;
  noValue.registry().createKey(kCommon);
  EXPECT_FALSE(ReadInstallPath(noValue, state));
  EXPECT_EQ(std::u16string(state.path), u"");
  EXPECT_EQ(noValue.openHandleCount(), 0u);
}

// --- The registry views and the expanded path.

using fake::RegistryView;
const std::string kCommonLine =
    "value Path of HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\"
    "currentversion\\common";

struct Read {
  registry::InstallPath outcome = registry::InstallPath::kUnknown;
  std::u16string path;
  registry::RegistryView from;
  std::vector<std::string> lines;
};

// The read as the run does it, with its lines.
Read ReadWithLines(fake::Machine& machine, bool serviceFound = false) {
  report::Report report = test::StartStepReport(machine);
  app::InstallDirectoryRead state;
  Read read;
  read.outcome = registry::ReadInstallPath(
      machine.registry(), machine.systemInfo(), report,
      {registry::ViewsToRead(machine.systemInfo()), serviceFound}, state.path,
      read.from);
  report = report::Report();
  read.path = state.path;
  read.lines = test::StepLines(machine);
  return read;
}

// The path comes from the first view, the program's own before the 64-bit
// one, whose tree gives a path; a view that does not hold the tree says
// nothing; "nothing is installed" only when no view holds it and no
// service was found.
TEST(InstallPath, ComesFromTheViewThatHoldsTheTree) {
  struct Case {
    const char* what;
    std::function<void(fake::FakeRegistry&)> arrange;
    std::u16string path;
    std::vector<std::string> lines;
    registry::InstallPath outcome;
    bool windows64;
    bool serviceFound;
    bool from64;
  };
  const std::string tree =
      "Install directory: none: the agent's registry tree "
      "HKLM\\SOFTWARE\\kelvarn\\brimvaleagent is not present";
  const Case cases[] = {
      {"the 32-bit view only",
       [](fake::FakeRegistry& r) { test::AddAgentRegistry(r, "C:\\A32"); },
       u"C:\\A32",
       {"Install directory: \"C:\\A32\" (" + kCommonLine + ")"},
       registry::InstallPath::kRead,
       true,
       false,
       false},
      {"the 64-bit view only",
       [](fake::FakeRegistry& r) {
         test::AddAgentRegistry(r, "C:\\A64", RegistryView::k64);
       },
       u"C:\\A64",
       {"Install directory: \"C:\\A64\" (" + kCommonLine + " (64-bit view))"},
       registry::InstallPath::kRead,
       true,
       false,
       true},
      {"both views: the program's own first",
       [](fake::FakeRegistry& r) {
         test::AddAgentRegistry(r, "C:\\A32");
         test::AddAgentRegistry(r, "C:\\A64", RegistryView::k64);
       },
       u"C:\\A32",
       {"Install directory: \"C:\\A32\" (" + kCommonLine + ")"},
       registry::InstallPath::kRead,
       true,
       false,
       false},
      {"a 32-bit tree without its path, a 64-bit one with it",
       [](fake::FakeRegistry& r) {
         r.createKey(test::kCurrentVersionKey);
         test::AddAgentRegistry(r, "C:\\A64", RegistryView::k64);
       },
       u"C:\\A64",
       {"Install directory: none: key HKLM\\SOFTWARE\\kelvarn\\brimvaleagent\\"
        "currentversion\\common not present",
        "Install directory: \"C:\\A64\" (" + kCommonLine + " (64-bit view))"},
       registry::InstallPath::kRead,
       true,
       false,
       true},
      {"no view, no service",
       [](fake::FakeRegistry&) {},
       u"",
       {tree + " in the 32-bit or the 64-bit view; nothing is installed"},
       registry::InstallPath::kNoAgent,
       true,
       false,
       false},
      {"no view, but the service",
       [](fake::FakeRegistry&) {},
       u"",
       {tree +
        " in the 32-bit or the 64-bit view, yet its service was installed; "
        "the install directory is not known"},
       registry::InstallPath::kUnknown,
       true,
       true,
       false},
      {"32-bit Windows: one registry, read once",
       [](fake::FakeRegistry& r) {
         test::AddAgentRegistry(r, "C:\\A", RegistryView::k64);
       },
       u"C:\\A",
       {"Install directory: \"C:\\A\" (" + kCommonLine + ")"},
       registry::InstallPath::kRead,
       false,
       false,
       false},
      {"32-bit Windows, nothing installed",
       [](fake::FakeRegistry&) {},
       u"",
       {tree + "; nothing is installed"},
       registry::InstallPath::kNoAgent,
       false,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Machine machine;
    machine.files().addDirectory(test::kTemp);
    machine.systemInfo().setWow64(c.windows64);
    c.arrange(machine.registry());
    const Read read = ReadWithLines(machine, c.serviceFound);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.path, c.path);
    if (c.outcome == registry::InstallPath::kRead) {
      EXPECT_EQ(read.from == registry::k64BitView, c.from64);
    }
    EXPECT_EQ(read.lines, c.lines) << test::Joined(read.lines);
    // The 64-bit view is asked only on 64-bit Windows, and always with the
    // flag.
    std::size_t flagged = 0;
    for (const fake::Call& call : machine.log().calls("RegOpenKeyExA")) {
      flagged += call.args.at(1) == "0x20119" ? 1 : 0;
    }
    EXPECT_EQ(flagged != 0, c.windows64 && !c.path.starts_with(u"C:\\A32"));
    EXPECT_EQ(machine.openHandleCount(), 0u);
  }
}

// A REG_EXPAND_SZ path is expanded in the program's own environment into
// the whole buffer (255 characters and the terminator) and its line shows
// both forms; one whose expansion fails or does not fit is no path. Any
// other type is taken as text, "%" and all.
TEST(InstallPath, AnExpandablePathIsExpandedInTheProgramsEnvironment) {
  constexpr std::uint32_t kExpandSz = 2;
  struct Case {
    const char* what;
    std::u16string stored;
    std::uint32_t type;
    registry::InstallPath outcome;
    std::u16string path;
    std::string line;  // after "Install directory: "
  };
  const std::u16string kLong = u"C:\\" + std::u16string(248, u'y');
  const Case cases[] = {
      {"expanded", u"%ProgramFiles%\\Brimvale Agent", kExpandSz,
       registry::InstallPath::kRead, u"C:\\Program Files (x86)\\Brimvale Agent",
       "\"C:\\Program Files (x86)\\Brimvale Agent\" (" + kCommonLine +
           ", REG_EXPAND_SZ \"%ProgramFiles%\\Brimvale Agent\" expanded)"},
      {"REG_SZ stays as stored", u"%ProgramFiles%\\Brimvale Agent",
       fake::kRegSz, registry::InstallPath::kRead,
       u"%ProgramFiles%\\Brimvale Agent",
       "\"%ProgramFiles%\\Brimvale Agent\" (" + kCommonLine + ")"},
      {"an unknown variable stays", u"%NoSuchDir%\\Agent", kExpandSz,
       registry::InstallPath::kRead, u"%NoSuchDir%\\Agent",
       "\"%NoSuchDir%\\Agent\" (" + kCommonLine +
           ", REG_EXPAND_SZ \"%NoSuchDir%\\Agent\" expanded)"},
      // %Long% holds 251 characters: with "\\abc" 255, the most that fits;
      // the value as stored is far shorter.
      {"255 characters fit", u"%Long%\\abc", kExpandSz,
       registry::InstallPath::kRead, kLong + u"\\abc", ""},
      {"256 do not", u"%Long%\\abcd", kExpandSz,
       registry::InstallPath::kUnknown, u"",
       "none: " + kCommonLine +
           " (REG_EXPAND_SZ \"%Long%\\abcd\") expands to 256 characters, 255 "
           "fit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake::Machine machine;
    machine.files().addDirectory(test::kTemp);
    machine.systemInfo().setEnvironmentVariable(u"Long", kLong);
    machine.registry().setWideString(kCommon, "Path", c.stored,
                                     RegistryView::k32, c.type);
    const Read read = ReadWithLines(machine);
    EXPECT_EQ(read.outcome, c.outcome);
    EXPECT_EQ(read.path, c.path);
    ASSERT_EQ(read.lines.size(), 1u) << test::Joined(read.lines);
    if (!c.line.empty()) {
      EXPECT_EQ(read.lines[0], "Install directory: " + c.line);
    }
    EXPECT_EQ(machine.log().count("ExpandEnvironmentStringsW"),
              c.type == kExpandSz ? 1u : 0u);
  }
}

// An expansion that fails leaves no path, and says why.
TEST(InstallPath, AnExpansionThatFailsLeavesNoPath) {
  fake::Machine machine;
  machine.files().addDirectory(test::kTemp);
  machine.registry().setWideString(kCommon, "Path", u"%ProgramFiles%\\Agent",
                                   RegistryView::k32, 2);
  machine.faults().fail("ExpandEnvironmentStringsW",
                        platform::kErrorInvalidParameter);
  const Read read = ReadWithLines(machine);
  EXPECT_EQ(read.outcome, registry::InstallPath::kUnknown);
  EXPECT_EQ(read.path, u"");
  EXPECT_EQ(read.lines,
            (std::vector<std::string>{
                "Install directory: none: " + kCommonLine +
                " (REG_EXPAND_SZ \"%ProgramFiles%\\Agent\") could not be "
                "expanded (error 87: The parameter is incorrect.)"}));
}

}  // namespace
