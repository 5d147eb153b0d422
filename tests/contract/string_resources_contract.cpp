// What the program relies on of its string resources read as stored
// (UTF-16, the uninstaller's file name): each comes with its own length,
// as the string table keeps it, not up to a terminator, which the table
// does not hold; a long one comes whole and a missing one is empty.
#include <string>

#include "contract/contract_test.h"
#include "contract/desktop_resources.h"

namespace contract {
namespace {

class StringResourcesContract : public ContractTest {
 protected:
  platform::Desktop& Desktop() { return world->desktop(); }
};

// The table's strings are ASCII: their UTF-16 form is each byte widened.
std::u16string Widened(const char* text) {
  const std::string narrow(text);
  return {narrow.begin(), narrow.end()};
}

TEST_F(StringResourcesContract, WideStringsComeWithTheirOwnLength) {
  // The short string is followed in its block by the long one: a read
  // that ran on to a terminator would bring that too.
  EXPECT_EQ(Desktop().loadStringW(CONTRACT_STRING),
            Widened(CONTRACT_STRING_TEXT));
  EXPECT_EQ(Desktop().loadStringW(CONTRACT_LONG_STRING),
            Widened(CONTRACT_LONG_STRING_TEXT));
  EXPECT_TRUE(Desktop().loadStringW(CONTRACT_STRING_MISSING).empty());
}

}  // namespace
}  // namespace contract
