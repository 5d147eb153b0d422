// What the program relies on of the Application event log: a source name
// registered nowhere opens, an entry of each type the program writes is
// taken with its strings (UTF-16, beyond the ANSI code page, as long as a
// long Result line), and the source's handle is let go. Under Wine 8 the
// entries are not stored (its ReportEventW prints the strings on its
// eventlog debug channel), so neither side reads an entry back here.
#include <string>
#include <vector>

#include "contract/contract_test.h"
#include "platform/handles.h"

namespace contract {
namespace {

class EventLogContract : public ContractTest {
 protected:
  platform::EventLog& log = world->eventLog();
};

TEST_F(EventLogContract, AnUnregisteredSourceTakesAnEntryOfEachType) {
  platform::EventSourceOwner source(log);
  ASSERT_EQ(
      log.registerEventSource(u"UninstallAgentContractTest", source.receive()),
      platform::kErrorSuccess);
  ASSERT_TRUE(source.valid());
  const std::vector<std::u16string> strings = {
      u"Result: incomplete: LOG; goes at the restart: service marked for "
      u"deletion, " +
          std::u16string(1000, u'x'),
      u"Exit status: 1603 (incomplete)",
      u"Report: C:\\\u0410\u0433\u0435\u043D\u0442\\u.log"};
  for (const std::uint16_t type :
       {platform::kEventlogInformationType, platform::kEventlogWarningType,
        platform::kEventlogErrorType}) {
    EXPECT_EQ(log.reportEvent(source.get(), type, 0, 7100, strings),
              platform::kErrorSuccess)
        << type;
  }
  EXPECT_EQ(log.deregisterEventSource(source.release()),
            platform::kErrorSuccess);
}

}  // namespace
}  // namespace contract
