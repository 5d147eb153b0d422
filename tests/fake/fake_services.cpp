/*
 * Plays the service control manager with one table of services by upper-case name and others from
 * open handles to their model and granted access. Each Windows-style call builds an Invocation
 * from its name and arguments, then does its work in a lambda passed to complete(). Within it the
 * handle is checked before the right, and the model is asked last. How a service behaves over time
 * is left to ServiceModel, which is given context_.now. Deletion only marks the model; gone()
 * decides when a marked service no longer exists, and the lookups and handle closing rely on it.
 */
#include "fake/fake_services.h"

#include <algorithm>

#include "fake/text.h"
#include "fake/wide_text.h"

namespace fake {
namespace {

// The rights each call needs of its handle.
constexpr std::uint32_t kServiceQueryStatus = 0x0004;
constexpr std::uint32_t kServiceStop = 0x0020;
constexpr std::uint32_t kDelete = 0x10000;
constexpr std::uint32_t kScManagerConnect = 0x0001;
constexpr std::uint32_t kServiceEnumerateDependents = 0x0008;
// These two are not rights but the state filter of enumDependentServices; a caller may pass both
// bits at once.
constexpr std::uint32_t kServiceActive = 0x1;
constexpr std::uint32_t kServiceInactive = 0x2;

}  // namespace

// A service marked for deletion is gone from the database once it is not
// running and no handle to it is open; one that still runs stays until it
// stops (or the machine restarts).
std::shared_ptr<ServiceModel> FakeServices::find(std::string_view name) const {
  const auto found = services_.find(upper(name));
  if (found == services_.end()) {
    return nullptr;
  }
  const std::shared_ptr<ServiceModel>& model = found->second;
  // A gone service is only hidden here, since this method is const. One that stopped after its
  // last handle closed keeps its entry in services_ until add() replaces it.
  return gone(model) ? nullptr : model;
}

// Worked out afresh from the clock on each call, so a marked service with no handle can disappear
// just because time has passed. Models are compared by pointer, so a handle to an earlier service
// does not keep alive a new one added under the same name.
bool FakeServices::gone(const std::shared_ptr<ServiceModel>& model) const {
  const bool inUse =
      std::any_of(open_.begin(), open_.end(),
                  [&](const auto& entry) { return entry.second == model; });
  return !inUse && model->markedForDeletion() &&
         model->state(context_.now) == platform::kServiceStopped;
}

// Returns null for a handle that was never opened or is already closed; the calls turn that into
// an invalid handle error.
std::shared_ptr<ServiceModel> FakeServices::opened(
    platform::ServiceHandle service) const {
  const auto found = open_.find(service.value);
  return found == open_.end() ? nullptr : found->second;
}

bool FakeServices::allowed(platform::ServiceHandle service,
                           std::uint32_t right) const {
  const auto found = serviceAccess_.find(service.value);
  // All the bits of right must have been granted, not just some of them.
  return found != serviceAccess_.end() && (found->second & right) == right;
}

// Called while building the log entry, before the work runs. That matters for closing, where the
// handle's table entry is erased and the name could no longer be found. An unknown handle is
// logged as its number.
std::string FakeServices::describe(platform::ServiceHandle service) const {
  const std::shared_ptr<ServiceModel> model = opened(service);
  return model ? model->name() : hex(service.value);
}

platform::Error FakeServices::openSCManager(
    std::uint32_t access, platform::ScManagerHandle& manager) {
  Invocation call(context_, "OpenSCManagerA", {hex(access)});
  // Cleared before the work starts, so a failed call does not leave an old handle in the caller's
  // variable.
  manager = {};
  return call.complete([&] {
    manager.value = context_.handles.open(HandleKind::ScManager);
    managerAccess_[manager.value] = access;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeServices::openService(platform::ScManagerHandle manager,
                                          const char* serviceName,
                                          std::uint32_t access,
                                          platform::ServiceHandle& service) {
  // A std::string cannot be built from a null pointer, so null becomes the text "(null)", which is
  // then both logged and looked up.
  const std::string name = serviceName == nullptr ? "(null)" : serviceName;
  Invocation call(context_, "OpenServiceA", {name, hex(access)});
  service = {};
  return call.complete([&] {
    if (!context_.handles.isOpen(HandleKind::ScManager, manager.value)) {
      return platform::kErrorInvalidHandle;
    }
    // operator[] would insert an entry for an unknown handle, so this comes after the check that
    // the manager is open.
    if ((managerAccess_[manager.value] & kScManagerConnect) == 0) {
      return platform::kErrorAccessDenied;
    }
    // A service marked for deletion can still be opened while it runs or another handle holds it;
    // find() returns null only once it is gone.
    std::shared_ptr<ServiceModel> model = find(name);
    if (!model) {
      return platform::kErrorServiceDoesNotExist;
    }
    service.value = context_.handles.open(HandleKind::Service);
    // The handle shares ownership of the model, so it keeps working on the same service even if
    // add() later puts another one under that name.
    open_[service.value] = std::move(model);
    serviceAccess_[service.value] = access;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeServices::queryServiceStatus(
    platform::ServiceHandle service, platform::ServiceStatus& status) {
  Invocation call(context_, "QueryServiceStatus", {describe(service)});
  return call.complete([&] {
    const std::shared_ptr<ServiceModel> model = opened(service);
    if (!model) {
      return platform::kErrorInvalidHandle;
    }
    if (!allowed(service, kServiceQueryStatus)) {
      return platform::kErrorAccessDenied;
    }
    status = model->query(context_.now);
    return platform::kErrorSuccess;
  });
}

platform::Error FakeServices::controlService(platform::ServiceHandle service,
                                             std::uint32_t control,
                                             platform::ServiceStatus& status) {
  Invocation call(context_, "ControlService",
                  {describe(service), std::to_string(control)});
  return call.complete([&] {
    const std::shared_ptr<ServiceModel> model = opened(service);
    if (!model) {
      return platform::kErrorInvalidHandle;
    }
    // Stop is the only control supported. This comes before the rights check, so another control
    // gets this error even on a handle without the stop right.
    if (control != platform::kServiceControlStop) {
      return kErrorInvalidServiceControl;
    }
    if (!allowed(service, kServiceStop)) {
      return platform::kErrorAccessDenied;
    }
    // Indirect dependents count too, and so does one whose stop is pending. If B needs A and C
    // needs B, stopping A is refused while C runs, even when B is already stopped.
    for (const auto& dependent : dependentsOf(model)) {
      if (dependent->state(context_.now) != platform::kServiceStopped) {
        return platform::kErrorDependentServicesRunning;
      }
    }
    return model->stop(context_.now, status);
  });
}

platform::Error FakeServices::deleteService(platform::ServiceHandle service) {
  Invocation call(context_, "DeleteService", {describe(service)});
  return call.complete([&] {
    const std::shared_ptr<ServiceModel> model = opened(service);
    if (!model) {
      return platform::kErrorInvalidHandle;
    }
    if (!allowed(service, kDelete)) {
      return platform::kErrorAccessDenied;
    }
    return model->markForDeletion();
  });
}

platform::Error FakeServices::enumDependentServices(
    platform::ServiceHandle service, std::uint32_t serviceState,
    std::vector<platform::DependentService>& dependents) {
  Invocation call(context_, "EnumDependentServicesW",
                  {describe(service), hex(serviceState)});
  // Cleared first, so a failed call gives an empty list and not the previous one.
  dependents.clear();
  return call.complete([&] {
    const std::shared_ptr<ServiceModel> model = opened(service);
    if (!model) {
      return platform::kErrorInvalidHandle;
    }
    if (!allowed(service, kServiceEnumerateDependents)) {
      return platform::kErrorAccessDenied;
    }
    // Zero would select nothing, and bits outside the known states have no meaning, so both are
    // refused.
    if ((serviceState & ~platform::kServiceStateAll) != 0 ||
        serviceState == 0) {
      return platform::kErrorInvalidParameter;
    }
    for (const auto& dependent : dependentsOf(model)) {
      platform::ServiceStatus status;
      status.serviceType = kServiceWin32OwnProcess;
      status.currentState = dependent->state(context_.now);
      // Anything but stopped is active, so a dependent in stop pending is listed under the active
      // filter.
      const bool active = status.currentState != platform::kServiceStopped;
      if ((serviceState & (active ? kServiceActive : kServiceInactive)) != 0) {
        dependents.push_back({widen(dependent->name()),
                              widen(dependent->displayName()), status});
      }
    }
    return platform::kErrorSuccess;
  });
}

std::vector<std::shared_ptr<ServiceModel>> FakeServices::dependentsOf(
    const std::shared_ptr<ServiceModel>& model) const {
  std::vector<std::shared_ptr<ServiceModel>> found;
  // A breadth-first walk in which pending is both the queue and the record of what was seen. If B
  // depends on A and C on B, it grows from A to A, B, C, and found ends as B, C. Starting it with
  // model keeps model out of its own result and lets a cycle end.
  std::vector<std::shared_ptr<ServiceModel>> pending{model};
  // Indexed because push_back inside the loop may move the elements and would invalidate
  // iterators.
  for (std::size_t next = 0; next < pending.size(); ++next) {
    const std::string of = upper(pending[next]->name());
    for (const auto& [name, candidate] : services_) {
      const bool depends = std::any_of(
          candidate->dependsOn().begin(), candidate->dependsOn().end(),
          [&](const std::string& on) { return upper(on) == of; });
      // A gone service is skipped, and nothing is reached through it either.
      if (depends && !gone(candidate) &&
          std::find(pending.begin(), pending.end(), candidate) ==
              pending.end()) {
        pending.push_back(candidate);
        found.push_back(candidate);
      }
    }
  }
  return found;
}

platform::Error FakeServices::closeServiceHandle(
    platform::ScManagerHandle manager) {
  Invocation call(context_, "CloseServiceHandle", {"SCManager"});
  return call.complete([&] {
    // Closing the manager does not touch service handles opened through it; they stay usable until
    // closed themselves.
    const bool closed =
        context_.handles.close(HandleKind::ScManager, manager.value);
    if (closed) {
      managerAccess_.erase(manager.value);
    }
    return closed ? platform::kErrorSuccess : platform::kErrorInvalidHandle;
  });
}

platform::Error FakeServices::closeServiceHandle(
    platform::ServiceHandle service) {
  Invocation call(context_, "CloseServiceHandle", {describe(service)});
  return call.complete([&] {
    if (!context_.handles.close(HandleKind::Service, service.value)) {
      return platform::kErrorInvalidHandle;
    }
    // The model is taken before its entry is erased, and the entry is erased before
    // forgetIfUnused(), because gone() treats a model still in open_ as in use.
    const std::shared_ptr<ServiceModel> model = opened(service);
    open_.erase(service.value);
    serviceAccess_.erase(service.value);
    forgetIfUnused(model);
    return platform::kErrorSuccess;
  });
}

// A service marked for deletion goes when its last handle closes, if it
// is not running then; otherwise find() drops it once it has stopped.
void FakeServices::forgetIfUnused(const std::shared_ptr<ServiceModel>& model) {
  const auto listed = services_.find(upper(model->name()));
  // The pointer check protects a newer service added under the same name while a handle to the old
  // one was open.
  if (gone(model) && listed != services_.end() && listed->second == model) {
    services_.erase(listed);
  }
}

void FakeServices::add(std::string_view name, ServiceBehaviour behaviour) {
  auto model =
      std::make_shared<ServiceModel>(std::string(name), std::move(behaviour));
  // Both tables share one model. services_ can lose it on deletion, while added_ keeps it so that
  // stop requests can still be read. Adding a name again replaces it in both.
  services_[upper(name)] = model;
  added_[upper(name)] = std::move(model);
}

bool FakeServices::exists(std::string_view name) const {
  return find(name) != nullptr;
}

std::uint32_t FakeServices::state(std::string_view name) const {
  const std::shared_ptr<ServiceModel> model = find(name);
  // Zero is not a Windows service state, so it cannot be confused with a real answer.
  return model ? model->state(context_.now) : 0;
}

bool FakeServices::stopRequested(std::string_view name) const {
  return stopRequestTime(name).has_value();
}

std::optional<std::uint64_t> FakeServices::stopRequestTime(
    std::string_view name) const {
  const auto found = added_.find(upper(name));
  return found == added_.end() ? std::nullopt
                               : found->second->stopRequestedAt();
}

bool FakeServices::markedForDeletion(std::string_view name) const {
  // Goes through find(), so this turns false again once the marked service is gone.
  const std::shared_ptr<ServiceModel> model = find(name);
  return model && model->markedForDeletion();
}

}  // namespace fake
