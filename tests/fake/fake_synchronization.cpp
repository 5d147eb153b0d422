/*
 * Keeps a table of mutexes by name and a second table that leads from each of this process's
 * handles to a name, so several handles can share one mutex. A call looks up its handle, logs
 * itself through an Invocation and does its work in the lambda given to complete. The departure of
 * another process is only noted as a time; catchUp applies it when a later create, wait or take
 * begins, and a wait can move the clock up to it. Entries leave the table through dropIfUnused, so
 * references into it must not be used after holderEnds.
 */
#include "fake/fake_synchronization.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "fake/wide_text.h"

namespace fake {

platform::Error
FakeSynchronization::convertStringSecurityDescriptorToSecurityDescriptor(
    const char16_t* sddl, std::uint32_t revision,
    platform::SecurityDescriptorHandle& descriptor) {
  // A string cannot be built from a null pointer, so null becomes empty text here and is refused
  // by its own test below.
  const std::u16string text = sddl == nullptr ? u"" : sddl;
  Invocation call(
      context_, "ConvertStringSecurityDescriptorToSecurityDescriptorW",
      {sddl == nullptr ? "(null)" : narrow(text), std::to_string(revision)});
  return call.complete([&] {
    const std::optional<SecurityDescriptor> parsed = ParseSddl(text);
    if (sddl == nullptr || revision != platform::kSddlRevision1 || !parsed) {
      return platform::kErrorInvalidParameter;
    }
    descriptor.value = context_.handles.open(HandleKind::SecurityDescriptor);
    // The text serves the call log and the parsed form the access checks.
    descriptors_[descriptor.value] = {narrow(text), *parsed};
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSynchronization::localFree(
    platform::SecurityDescriptorHandle descriptor) {
  // Looked up before the entry is erased, so that the log can show the descriptor's text; an
  // unknown handle is shown in hex.
  const auto found = descriptors_.find(descriptor.value);
  Invocation call(context_, "LocalFree",
                  {"security descriptor", found == descriptors_.end()
                                              ? hex(descriptor.value)
                                              : found->second.text});
  return call.complete([&] {
    if (!context_.handles.close(HandleKind::SecurityDescriptor,
                                descriptor.value)) {
      return platform::kErrorInvalidHandle;
    }
    descriptors_.erase(descriptor.value);
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSynchronization::createMutexEx(
    const platform::SecurityAttributes* attributes, const char16_t* name,
    std::uint32_t flags, std::uint32_t desiredAccess,
    platform::MutexHandle& mutex) {
  // A null name is a mistake in the test's set-up, so it throws before anything is logged instead
  // of returning an error code.
  if (name == nullptr) {
    throw std::invalid_argument("the fake models named mutexes only");
  }
  const std::u16string key = name;
  Invocation call(
      context_, "CreateMutexExW",
      {describe(attributes), narrow(key), hex(flags), hex(desiredAccess)});
  // Cleared outside the lambda, so a refused call leaves the caller with an empty handle, not an
  // old one.
  mutex = {};
  return call.complete([&] {
    // Must come before the lookup. If another process alone held the mutex until 500 and the clock
    // reads 600, the entry goes now and the call below creates a new mutex instead of reporting
    // kErrorAlreadyExists.
    catchUp();
    const auto existing = mutexes_.find(key);
    // For an existing mutex only its own descriptor counts: the attributes passed are ignored, and
    // so is the initial owner flag, so the caller still has to wait for it.
    if (existing != mutexes_.end()) {
      if (!Admits(existing->second.descriptor, account_, desiredAccess)) {
        return platform::kErrorAccessDenied;
      }
      ++existing->second.handlesHere;
    } else {
      Mutex created;
      if (attributes != nullptr && attributes->securityDescriptor !=
                                       platform::SecurityDescriptorHandle{}) {
        const auto descriptor =
            descriptors_.find(attributes->securityDescriptor.value);
        // An unknown descriptor is refused before the table changes, so no half-made mutex
        // remains.
        if (descriptor == descriptors_.end()) {
          return platform::kErrorInvalidParameter;
        }
        // A copy, so the caller may free the descriptor with localFree once the mutex exists.
        created.descriptor = descriptor->second.parsed;
      }
      if ((flags & platform::kCreateMutexInitialOwner) != 0) {
        created.owner = Owner::kHere;
        created.recursion = 1;
      }
      created.handlesHere = 1;
      mutexes_[key] = std::move(created);
    }
    mutex.value = context_.handles.open(HandleKind::Mutex);
    handles_[mutex.value] = key;
    // Inserting into a std::map leaves its iterators valid, end() included, so existing still
    // tells whether the name was there before this call.
    return existing != mutexes_.end() ? platform::kErrorAlreadyExists
                                      : platform::kErrorSuccess;
  });
}

platform::Error FakeSynchronization::waitForSingleObject(
    platform::MutexHandle mutex, std::uint32_t milliseconds,
    std::uint32_t& waitResult) {
  const std::u16string name = nameOf(mutex);
  Invocation call(context_, "WaitForSingleObject",
                  {name.empty() ? hex(mutex.value) : narrow(name),
                   std::to_string(milliseconds)});
  // Set first, so that every error return below leaves kWaitFailed behind.
  waitResult = platform::kWaitFailed;
  return call.complete([&] {
    if (name.empty()) {
      return platform::kErrorInvalidHandle;
    }
    catchUp();
    if (mutexes_.at(name).owner == Owner::kOther) {
      const std::optional<LetGo>& letGo = mutexes_.at(name).letGo;
      // The limit is inclusive: at 1000 with a timeout of 500, a holder that leaves at 1500 is
      // waited out, while one that leaves at 1501 gives a timeout with the clock at 1500. An
      // infinite wait gets in here only when no departure is planned, and then throws, since it
      // could not end.
      if (!letGo || (milliseconds != platform::kInfinite &&
                     letGo->atMs > context_.now + milliseconds)) {
        if (milliseconds == platform::kInfinite) {
          throw std::logic_error("waits for ever: nothing lets go of " +
                                 narrow(name));
        }
        context_.now += milliseconds;
        // A timeout is a completed wait, so the error is success and waitResult carries the
        // outcome.
        waitResult = platform::kWaitTimeout;
        return platform::kErrorSuccess;
      }
      // letGo refers into the entry and holderEnds resets it, so its time must be read first.
      context_.now = std::max(context_.now, letGo->atMs);
      holderEnds(name);  // the mutex stays: this process has a handle
    }
    Mutex& taken = mutexes_.at(name);
    // The owner never blocks on its own mutex; each further wait adds a level that needs its own
    // releaseMutex.
    if (taken.owner == Owner::kHere) {
      ++taken.recursion;
      waitResult = platform::kWaitObject0;
      return platform::kErrorSuccess;
    }
    taken.owner = Owner::kHere;
    taken.recursion = 1;
    // Reads the mark and clears it in one step: the first wait after an abandonment reports it,
    // later ones do not. Ownership passes to this process in both cases.
    waitResult = std::exchange(taken.abandoned, false)
                     ? platform::kWaitAbandoned
                     : platform::kWaitObject0;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSynchronization::releaseMutex(platform::MutexHandle mutex) {
  const std::u16string name = nameOf(mutex);
  Invocation call(context_, "ReleaseMutex",
                  {name.empty() ? hex(mutex.value) : narrow(name)});
  return call.complete([&] {
    if (name.empty()) {
      return platform::kErrorInvalidHandle;
    }
    Mutex& held = mutexes_.at(name);
    // No catchUp is needed: it only frees mutexes held by another process, and neither those nor
    // free ones can be released here.
    if (held.owner != Owner::kHere) {
      return platform::kErrorNotOwner;
    }
    // Two waits need two releases: recursion goes 2, 1, 0, and only 0 frees the mutex.
    if (--held.recursion == 0) {
      held.owner = Owner::kNone;
    }
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSynchronization::closeHandle(platform::MutexHandle mutex) {
  // The name is copied out now because it is still needed after the handle's entry is erased.
  const std::u16string name = nameOf(mutex);
  Invocation call(context_, "CloseHandle",
                  {"mutex", name.empty() ? hex(mutex.value) : narrow(name)});
  return call.complete([&] {
    if (!context_.handles.close(HandleKind::Mutex, mutex.value)) {
      return platform::kErrorInvalidHandle;
    }
    handles_.erase(mutex.value);
    --mutexes_.at(name).handlesHere;
    dropIfUnused(name);
    return platform::kErrorSuccess;
  });
}

void FakeSynchronization::anotherProcessTakes(const std::u16string& name,
                                              const std::u16string& sddl) {
  // A holder whose time has come must count as gone before the test for a free mutex.
  catchUp();
  const auto existing = mutexes_.find(name);
  if (existing != mutexes_.end()) {
    if (existing->second.owner != Owner::kNone) {
      throw std::logic_error("the mutex is held: " + narrow(name));
    }
    // The existing descriptor stays and sddl is ignored. Taking the mutex also uses up an
    // abandonment, so this process will not be told of it.
    existing->second.owner = Owner::kOther;
    existing->second.otherHasHandle = true;
    existing->second.abandoned = false;
    return;
  }
  Mutex created;
  if (!sddl.empty()) {
    const std::optional<SecurityDescriptor> descriptor = ParseSddl(sddl);
    if (!descriptor) {
      throw std::invalid_argument("malformed descriptor: " + narrow(sddl));
    }
    created.descriptor = *descriptor;
  }
  created.owner = Owner::kOther;
  created.otherHasHandle = true;
  mutexes_[name] = std::move(created);
}

void FakeSynchronization::anotherProcessLetsGoAt(const std::u16string& name,
                                                 std::uint64_t atMs,
                                                 bool abandons) {
  // Only plans the departure, replacing an earlier plan; the holder keeps the mutex until catchUp
  // or a wait reaches atMs.
  other(name).letGo = LetGo{atMs, abandons};
}

void FakeSynchronization::anotherProcessReleases(const std::u16string& name) {
  // holderEnds reads letGo, so it must be set first, even for a departure that happens now.
  other(name).letGo = LetGo{context_.now, false};
  holderEnds(name);
}

void FakeSynchronization::anotherProcessEndsWithoutReleasing(
    const std::u16string& name) {
  other(name).letGo = LetGo{context_.now, true};
  holderEnds(name);
}

platform::Error FakeSynchronization::anotherAccountOpens(
    const std::u16string& name, const std::vector<std::string>& account) const {
  const auto found = mutexes_.find(name);
  if (found == mutexes_.end()) {
    return platform::kErrorFileNotFound;
  }
  // Asks for the rights to wait and to release together. No handle is counted, as this opener
  // closes its own at once.
  return Admits(found->second.descriptor, account,
                platform::kSynchronize | platform::kMutexModifyState)
             ? platform::kErrorSuccess
             : platform::kErrorAccessDenied;
}

bool FakeSynchronization::ownedHere(const std::u16string& name) const {
  const auto found = mutexes_.find(name);
  return found != mutexes_.end() && found->second.owner == Owner::kHere;
}

FakeSynchronization::Mutex& FakeSynchronization::other(
    const std::u16string& name) {
  const auto found = mutexes_.find(name);
  if (found == mutexes_.end() || found->second.owner != Owner::kOther) {
    throw std::logic_error("no other process holds " + narrow(name));
  }
  return found->second;
}

void FakeSynchronization::catchUp() {
  // Names are collected first because holderEnds may erase an entry, which would break the loop
  // over the map.
  std::vector<std::u16string> due;
  for (const auto& [name, mutex] : mutexes_) {
    if (mutex.owner == Owner::kOther && mutex.letGo &&
        mutex.letGo->atMs <= context_.now) {
      due.push_back(name);
    }
  }
  for (const std::u16string& name : due) {
    holderEnds(name);
  }
}

// Needs letGo to be set, as it is read without a test. dropIfUnused comes last because it may
// destroy the entry that mutex refers to.
void FakeSynchronization::holderEnds(const std::u16string& name) {
  Mutex& mutex = mutexes_.at(name);
  mutex.abandoned = mutex.letGo->abandons;
  mutex.letGo.reset();
  mutex.owner = Owner::kNone;
  mutex.otherHasHandle = false;
  dropIfUnused(name);
}

void FakeSynchronization::dropIfUnused(const std::u16string& name) {
  const Mutex& mutex = mutexes_.at(name);
  // Ownership here keeps the entry even after the last handle is closed, so ownedHere can still
  // report a mutex that was closed but not released.
  if (mutex.handlesHere == 0 && !mutex.otherHasHandle &&
      mutex.owner != Owner::kHere) {
    mutexes_.erase(name);
  }
}

// The attributes as the log shows them: the descriptor's string form.
std::string FakeSynchronization::describe(
    const platform::SecurityAttributes* attributes) const {
  if (attributes == nullptr) {
    return "(null)";
  }
  const auto found = descriptors_.find(attributes->securityDescriptor.value);
  return "descriptor " + (found == descriptors_.end()
                              ? hex(attributes->securityDescriptor.value)
                              : found->second.text);
}

std::u16string FakeSynchronization::nameOf(platform::MutexHandle mutex) const {
  const auto found = handles_.find(mutex.value);
  return found == handles_.end() ? std::u16string() : found->second;
}

}  // namespace fake
