// Named mutexes on a fake machine, shared between the program (this
// process) and the other processes a test stands in for: another run that
// holds the mutex and lets it go at a virtual time, releasing it or ending
// without releasing it (then the mutex is abandoned); a mutex another
// process created with a security descriptor this process's account may
// not open. A wait advances the virtual clock: to the moment the holder
// lets go, or by its whole timeout. A mutex exists while some process has
// a handle to it (or this process owns it); names compare with case.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fake/context.h"
#include "fake/security_descriptor.h"
#include "platform/synchronization.h"

namespace fake {

class FakeSynchronization final : public platform::Synchronization {
 public:
  explicit FakeSynchronization(Context& context) : context_(context) {}

  platform::Error convertStringSecurityDescriptorToSecurityDescriptor(
      const char16_t* sddl, std::uint32_t revision,
      platform::SecurityDescriptorHandle& descriptor) override;
  platform::Error localFree(
      platform::SecurityDescriptorHandle descriptor) override;
  platform::Error createMutexEx(const platform::SecurityAttributes* attributes,
                                const char16_t* name, std::uint32_t flags,
                                std::uint32_t desiredAccess,
                                platform::MutexHandle& mutex) override;
  platform::Error waitForSingleObject(platform::MutexHandle mutex,
                                      std::uint32_t milliseconds,
                                      std::uint32_t& waitResult) override;
  platform::Error releaseMutex(platform::MutexHandle mutex) override;
  platform::Error closeHandle(platform::MutexHandle mutex) override;

  // ---- Other processes ----
  // Another process creates the named mutex (with the descriptor sddl, or
  // when empty one that admits everyone) or opens it, and takes it; it
  // must be free.
  void anotherProcessTakes(const std::u16string& name,
                           const std::u16string& sddl = {});
  // The process holding it lets it go at virtual time atMs: it ends,
  // releasing the mutex first unless it abandons it.
  void anotherProcessLetsGoAt(const std::u16string& name, std::uint64_t atMs,
                              bool abandons);
  // The process holding it ends now, releasing it first, or not.
  void anotherProcessReleases(const std::u16string& name);
  void anotherProcessEndsWithoutReleasing(const std::u16string& name);
  // Another process of an account with these groups opens the named
  // mutex to wait on it and closes it at once: 0, 2 when none of that
  // name exists, or 5.
  platform::Error anotherAccountOpens(
      const std::u16string& name,
      const std::vector<std::string>& account) const;

  // The groups of this process's account; by default the local system
  // account's, which include the administrators.
  void setAccount(std::vector<std::string> groups) {
    account_ = std::move(groups);
  }
  bool exists(const std::u16string& name) const {
    return mutexes_.count(name) != 0;
  }
  bool ownedHere(const std::u16string& name) const;

 private:
  enum class Owner { kNone, kHere, kOther };
  struct LetGo {
    std::uint64_t atMs = 0;
    bool abandons = false;
  };
  struct Mutex {
    SecurityDescriptor descriptor;
    Owner owner = Owner::kNone;
    unsigned recursion = 0;  // this process's
    bool abandoned = false;  // abandoned and not taken since
    std::size_t handlesHere = 0;
    bool otherHasHandle = false;
    std::optional<LetGo> letGo;
  };

  Mutex& other(const std::u16string& name);
  // Lets go of every mutex whose holder's time has come.
  void catchUp();
  // The other holder ends: releasing the mutex, or abandoning it.
  void holderEnds(const std::u16string& name);
  void dropIfUnused(const std::u16string& name);
  std::u16string nameOf(platform::MutexHandle mutex) const;

  Context& context_;
  std::vector<std::string> account_ = {"SY", "BA", "WD", "AU"};
  std::map<std::u16string, Mutex> mutexes_;
  std::map<std::uintptr_t, std::u16string> handles_;  // this process's
  struct Descriptor {
    std::string text;  // as given, for the call log
    SecurityDescriptor parsed;
  };
  std::string describe(const platform::SecurityAttributes* attributes) const;

  std::map<std::uintptr_t, Descriptor> descriptors_;
};

}  // namespace fake
