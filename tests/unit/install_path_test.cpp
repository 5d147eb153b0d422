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

namespace {

// Reads the path into the state, with no report.
bool ReadInstallPath(fake::Machine& machine, app::UninstallState& state) {
  report::Report noReport;
  return registry::ReadInstallPath(
             machine.registry(), machine.systemInfo(), noReport,
             {registry::ViewsToRead(machine.systemInfo()), false},
             state.installPath, state.installPathView) ==
         registry::InstallPath::kRead;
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
    app::UninstallState state;
    std::fill(std::begin(state.installPath), std::end(state.installPath), u'Z');
    EXPECT_EQ(ReadInstallPath(machine, state), c.read);
    ASSERT_NE(std::find(std::begin(state.installPath),
                        std::end(state.installPath), u'\0'),
              std::end(state.installPath));
    EXPECT_EQ(std::u16string(state.installPath), c.path);
    EXPECT_EQ(machine.openHandleCount(), 0u);
  }
}

// The wide function, asked with 510 bytes; the ANSI one is never asked.
TEST(InstallPath, OpensForReadingAndAsksWideWith255Units) {
  fake::Machine machine;
  machine.registry().setString(kCommon, "Path", "C:\\Agent");
  app::UninstallState state;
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
  app::UninstallState state;
  EXPECT_FALSE(ReadInstallPath(noKey, state));
  EXPECT_EQ(std::u16string(state.installPath), u"");

  fake::Machine noValue;
  noValue.registry().createKey(kCommon);
  EXPECT_FALSE(ReadInstallPath(noValue, state));
  EXPECT_EQ(std::u16string(state.installPath), u"");
  EXPECT_EQ(noValue.openHandleCount(), 0u);
}

}  // namespace
