#include "registry/install_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "agent_keys.h"
#include "app/uninstall_state.h"
#include "fake/machine.h"
#include "report/report.h"

namespace {

// Reads the path into the state, with no report.
bool ReadInstallPath(fake::Machine& machine, app::UninstallState& state) {
  report::Report noReport;
  return registry::ReadInstallPath(machine.registry(), noReport,
                                   state.installPath) ==
         registry::InstallPath::kRead;
}

const char* const kCommon = test::kCommonKey;

struct Stored {
  const char* name;
  std::vector<std::uint8_t> data;
  bool read;
  std::string path;  // what installPath holds afterwards
};

std::vector<std::uint8_t> Bytes(const std::string& text, bool terminated) {
  std::vector<std::uint8_t> data(text.begin(), text.end());
  if (terminated) {
    data.push_back(0);
  }
  return data;
}

// The value is read with a capacity of 255 bytes: 254 characters and the
// terminator fit, 255 characters fit only when stored without one, and the
// text is terminated inside its buffer whatever was stored.
TEST(InstallPath, CapacityRules) {
  const std::string c254(254, 'a');
  const std::string c255(255, 'b');
  const Stored cases[] = {
      {"plain", Bytes("C:\\Agent", true), true, "C:\\Agent"},
      {"254 characters and terminator", Bytes(c254, true), true, c254},
      {"255 characters without terminator", Bytes(c255, false), true, c255},
      {"255 characters and terminator", Bytes(c255, true), false, ""},
      {"no terminator", Bytes("C:\\Agent", false), true, "C:\\Agent"},
      {"binary with inner zero", {'C', ':', 0, 'x', 'y'}, true, "C:"},
      {"empty", {}, true, ""},
  };
  for (const Stored& c : cases) {
    SCOPED_TRACE(c.name);
    fake::Machine machine;
    machine.registry().setValue(kCommon, "Path", c.data, 3);
    app::UninstallState state;
    std::memset(state.installPath, 'Z', sizeof state.installPath);
    EXPECT_EQ(ReadInstallPath(machine, state), c.read);
    ASSERT_NE(std::memchr(state.installPath, '\0', sizeof state.installPath),
              nullptr);
    EXPECT_EQ(std::string(state.installPath), c.path);
    EXPECT_EQ(machine.openHandleCount(), 0u);
  }
}

TEST(InstallPath, OpensForReadingAndAsksWithCapacity255) {
  fake::Machine machine;
  machine.registry().setString(kCommon, "Path", "C:\\Agent");
  app::UninstallState state;
  ReadInstallPath(machine, state);
  const std::vector<fake::Call> opens = machine.log().calls("RegOpenKeyExA");
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].args.at(1), "0x20019");
  const std::vector<fake::Call> queries =
      machine.log().calls("RegQueryValueExA");
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_NE(fake::render(queries[0]).find("255"), std::string::npos)
      << fake::render(queries[0]);
}

TEST(InstallPath, MissingKeyOrValueLeavesThePathEmpty) {
  fake::Machine noKey;
  app::UninstallState state;
  EXPECT_FALSE(ReadInstallPath(noKey, state));
  EXPECT_STREQ(state.installPath, "");

  fake::Machine noValue;
  noValue.registry().createKey(kCommon);
  EXPECT_FALSE(ReadInstallPath(noValue, state));
  EXPECT_STREQ(state.installPath, "");
  EXPECT_EQ(noValue.openHandleCount(), 0u);
}

}  // namespace
