// The contracts' world on the in-memory fake machine.
#include <memory>

#include "contract/world.h"
#include "fake/machine.h"

namespace contract {
namespace {

class FakeWorld final : public World {
 public:
  FakeWorld() {
    machine_.registry().createKey(registryScratch());
    machine_.files().addDirectory(scratchRoot());
  }

  platform::Registry& registry() override { return machine_.registry(); }
  platform::Files& files() override { return machine_.files(); }
  platform::Services& services() override { return machine_.services(); }
  platform::Processes& processes() override { return machine_.processes(); }
  platform::Clock& clock() override { return machine_.clock(); }

  std::string registryScratch() const override {
    return "SOFTWARE\\ContractTests\\Scratch";
  }
  void createKey(const std::string& path) override {
    machine_.registry().createKey(path);
  }
  void setValue(const std::string& path, const std::string& name,
                const std::vector<std::uint8_t>& data,
                std::uint32_t type) override {
    machine_.registry().setValue(path, name, data, type);
  }
  bool keyExists(const std::string& path) override {
    return machine_.registry().keyExists(path);
  }

  std::string scratchRoot() const override { return "C:\\Scratch"; }
  void createDirectory(const std::string& path) override {
    machine_.files().addDirectory(path);
  }
  void createFile(const std::string& path) override {
    machine_.files().addFile(path);
  }
  void makeReadOnly(const std::string& path) override {
    machine_.files().setReadOnly(path);
  }
  void holdOpen(const std::string& path) override {
    machine_.files().holdOpen(path);
  }
  void createDirectoryLink(const std::string& path,
                           const std::string& target) override {
    machine_.files().addDirectoryLink(path, target);
  }
  bool pathExists(const std::string& path) override {
    return machine_.files().exists(path);
  }
  bool underWine() const override { return false; }
  unsigned ansiCodePage() const override { return 1252; }

  std::string createService() override {
    std::string name = "Contract Test Service";
    fake::ServiceBehaviour stopped;
    stopped.initialState = platform::kServiceStopped;
    machine_.services().add(name, stopped);
    return name;
  }
  Program harmlessProgram() override {
    return {"C:\\windows\\system32\\cmd.exe", "cmd.exe /c exit 0"};
  }

 private:
  fake::Machine machine_;
};

}  // namespace

std::unique_ptr<World> makeWorld() { return std::make_unique<FakeWorld>(); }

}  // namespace contract
