// What the program relies on of the service control manager, as far as it
// can be seen without a running service.
#include <string>
#include <vector>

#include "contract/contract_test.h"
#include "platform/handles.h"

namespace contract {
namespace {

using platform::ScManagerOwner;
using platform::ServiceOwner;

class ServicesContract : public ContractTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Services().openSCManager(platform::kScManagerAllAccess,
                                       manager.receive()),
              platform::kErrorSuccess);
  }
  platform::Services& Services() { return world->services(); }
  platform::Error Open(const std::string& name, ServiceOwner& service) {
    return Services().openService(manager.get(), name.c_str(),
                                  platform::kServiceAllAccess,
                                  service.receive());
  }

  ScManagerOwner manager{world->services()};
};

TEST_F(ServicesContract, OpeningMissingServiceIsServiceDoesNotExist) {
  ServiceOwner service(Services());
  EXPECT_EQ(Open("Contract Test No Such Service", service),
            platform::kErrorServiceDoesNotExist);
  EXPECT_FALSE(service.valid());
}

TEST_F(ServicesContract, ClosingNullHandleIsInvalidHandle) {
  EXPECT_EQ(Services().closeServiceHandle(platform::ServiceHandle{}),
            platform::kErrorInvalidHandle);
  EXPECT_EQ(Services().closeServiceHandle(platform::ScManagerHandle{}),
            platform::kErrorInvalidHandle);
}

TEST_F(ServicesContract, StoppedServiceSaysStoppedAndRefusesStopAsNotActive) {
  const std::string name = world->createService();
  ServiceOwner service(Services());
  ASSERT_EQ(Open(name, service), platform::kErrorSuccess);
  platform::ServiceStatus status;
  ASSERT_EQ(Services().queryServiceStatus(service.get(), status),
            platform::kErrorSuccess);
  EXPECT_EQ(status.currentState, platform::kServiceStopped);
  EXPECT_EQ(Services().controlService(service.get(),
                                      platform::kServiceControlStop, status),
            platform::kErrorServiceNotActive);
}

TEST_F(ServicesContract, DeletedServiceGoesWhenItsHandlesClose) {
  const std::string name = world->createService();
  ServiceOwner first(Services());
  ServiceOwner second(Services());
  ASSERT_EQ(Open(name, first), platform::kErrorSuccess);
  ASSERT_EQ(Open(name, second), platform::kErrorSuccess);
  EXPECT_EQ(Services().deleteService(first.get()), platform::kErrorSuccess);
  EXPECT_EQ(Services().deleteService(second.get()),
            platform::kErrorServiceMarkedForDelete);
  first.reset();
  second.reset();
  ServiceOwner gone(Services());
  EXPECT_EQ(Open(name, gone), platform::kErrorServiceDoesNotExist);
}

// What remains of a service is read with the least access: a manager
// opened only to connect, a service opened only to query its status. Such
// handles read the status and can change nothing.
TEST_F(ServicesContract, LeastAccessReadsTheStatusAndChangesNothing) {
  const std::string name = world->createService();
  ScManagerOwner connected(Services());
  ASSERT_EQ(Services().openSCManager(platform::kScManagerConnect,
                                     connected.receive()),
            0u);
  ServiceOwner missing(Services());
  EXPECT_EQ(
      Services().openService(connected.get(), "Contract Test No Such Service",
                             platform::kServiceQueryStatus, missing.receive()),
      1060u);
  ServiceOwner service(Services());
  ASSERT_EQ(
      Services().openService(connected.get(), name.c_str(),
                             platform::kServiceQueryStatus, service.receive()),
      0u);
  platform::ServiceStatus status;
  ASSERT_EQ(Services().queryServiceStatus(service.get(), status), 0u);
  EXPECT_EQ(status.currentState, platform::kServiceStopped);
  EXPECT_EQ(Services().controlService(service.get(),
                                      platform::kServiceControlStop, status),
            platform::kErrorAccessDenied);
  EXPECT_EQ(Services().deleteService(service.get()),
            platform::kErrorAccessDenied);
  service.reset();
  ServiceOwner still(Services());
  EXPECT_EQ(Open(name, still), 0u);
}

// The services that depend on one are listed with their states, asked
// through a handle with the right to enumerate them; one that nothing
// depends on lists none.
TEST_F(ServicesContract, DependentServicesAreListedWithTheirStates) {
  const std::string name = world->createService();
  const std::string dependent = world->createServiceDependingOn(name);
  ServiceOwner service(Services());
  ASSERT_EQ(Open(name, service), platform::kErrorSuccess);
  std::vector<platform::DependentService> dependents;
  ASSERT_EQ(Services().enumDependentServices(
                service.get(), platform::kServiceStateAll, dependents),
            platform::kErrorSuccess);
  if (world->underWine()) {
    // Wine 8 lists no dependent service at all, whatever depends on one:
    // the program's line naming them cannot be seen there.
    EXPECT_TRUE(dependents.empty());
    return;
  }
  ASSERT_EQ(dependents.size(), 1u);
  EXPECT_EQ(dependents[0].serviceName,
            std::u16string(dependent.begin(), dependent.end()));
  EXPECT_EQ(dependents[0].status.currentState, platform::kServiceStopped);

  ServiceOwner other(Services());
  ASSERT_EQ(Open(dependent, other), platform::kErrorSuccess);
  ASSERT_EQ(Services().enumDependentServices(
                other.get(), platform::kServiceStateAll, dependents),
            platform::kErrorSuccess);
  EXPECT_TRUE(dependents.empty());

  ServiceOwner queryOnly(Services());
  ASSERT_EQ(Services().openService(manager.get(), name.c_str(),
                                   platform::kServiceQueryStatus,
                                   queryOnly.receive()),
            platform::kErrorSuccess);
  EXPECT_EQ(Services().enumDependentServices(
                queryOnly.get(), platform::kServiceStateAll, dependents),
            platform::kErrorAccessDenied);
}

}  // namespace
}  // namespace contract
