// The session is read for the process named, not for whoever sits at the
// console: a run started in session 0 by a deployment tool must see
// session 0 while a user is logged on at the console. A process id that
// names no process therefore has no session at all.
#include "contract/contract_test.h"

namespace contract {
namespace {

// Above any process id Windows or Wine hands out (ids are multiples of 4).
constexpr std::uint32_t kNoSuchProcess = 0xFFFFFFF8u;

class ProcessSessionContract : public ContractTest {};

TEST_F(ProcessSessionContract, AProcessIdOfNoProcessHasNoSession) {
  std::uint32_t session = 0xDEAD;
  EXPECT_EQ(world->systemInfo().processIdToSessionId(kNoSuchProcess, session),
            platform::kErrorInvalidParameter);
}

}  // namespace
}  // namespace contract
