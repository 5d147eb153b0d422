// The contracts' world on the in-memory fake machine.
#include <map>
#include <memory>
#include <optional>

#include "contract/desktop_resources.h"
#include "contract/world.h"
#include "fake/machine.h"
#include "fake/wide_text.h"

namespace contract {
namespace {

// Answers the contract tests' World interface from one in-memory fake::Machine, so the tests run
// without touching the real system. The constructor stages what the contracts expect to find:
// scratch places, dialog templates and strings, system facts and the process itself. After that
// the platform accessors hand out references into the machine, and the helpers change or inspect
// that same machine, so what a helper stages is what the code under test then meets. Where the
// machine's own records are not enough, the world keeps a little state beside them: link targets,
// the caption of the expected message box and counters for names. References and mutex holders
// obtained here must not be used after the world is gone.
class FakeWorld final : public World {
 public:
  // The virtual calls to registryScratch and scratchRoot resolve to this class's own versions
  // here, and machine_ is already built when the body runs.
  FakeWorld() {
    machine_.registry().createKey(registryScratch());
    machine_.files().addDirectory(scratchRoot());
    StageDesktop();
    StageSystemFacts();
    StageOwnProcess();
  }

  platform::Registry& registry() override { return machine_.registry(); }
  platform::Files& files() override { return machine_.files(); }
  platform::Services& services() override { return machine_.services(); }
  platform::Processes& processes() override { return machine_.processes(); }
  platform::Clock& clock() override { return machine_.clock(); }

  // ---- Desktop ----
  platform::Desktop& desktop() override { return machine_.desktop(); }
  // A fixed suffix is enough because each test has its own machine. The same base gives the same
  // title again, so a test that needs two different titles must pass two bases.
  std::string uniqueTitle(const std::string& base) override {
    return base + " 1";
  }
  platform::WindowHandle createWindow(const std::string& title,
                                      bool hung) override {
    // The fake's flag has the opposite sense to hung, hence the negation.
    return machine_.desktop().addWindow(title, !hung);
  }
  bool isWindowEnabled(platform::WindowHandle window) override {
    return machine_.desktop().isEnabled(window);
  }
  // Must be called before the box is shown, since the answer has to be waiting when messageBox
  // runs. The caption does not limit the answer; it is kept only so that messageBoxSighting can
  // pick out the right record.
  void answerMessageBox(const std::string& caption) override {
    machine_.desktop().setMessageBoxAnswer(platform::kIdOk);
    boxCaption_ = caption;
  }
  // Returns the first recorded box whose caption was given to answerMessageBox, with the owner's
  // state as recorded with the box rather than as it is now. With no such box the sighting is a
  // default one.
  MessageBoxSighting messageBoxSighting() override {
    for (const fake::MessageBoxRecord& box :
         machine_.desktop().messageBoxes()) {
      if (box.caption == boxCaption_) {
        return {true, box.owner, box.ownerEnabled};
      }
    }
    return {};
  }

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
  void setWideValue(const std::string& path, const std::string& name,
                    const std::vector<std::uint8_t>& data,
                    std::uint32_t type) override {
    machine_.registry().setWideValue(path, name, data, type);
  }
  bool keyExists(const std::string& path) override {
    return machine_.registry().keyExists(path);
  }
  // Names the 64-bit view explicitly, whereas createKey passes no view.
  void createKeyIn64BitView(const std::string& path) override {
    machine_.registry().createKey(path, fake::RegistryView::k64);
  }
  bool keyExistsIn64BitView(const std::string& path) override {
    return machine_.registry().keyExists(path, fake::RegistryView::k64);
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
  void grantEveryone(const std::string& path) override {
    // Starts from the default security, not from what the path has now, so a list set on it
    // earlier is replaced.
    platform::SecurityInfo security = fake::FakeFiles::defaultSecurity();
    // An allowing entry (type 0) for Everyone. Its mask contains the bits the entry security
    // contract asks for: 0x1F01FF & (0x2 | 0x4) is 0x6.
    security.dacl->push_back({0, 0, 0x1F01FF, u"S-1-1-0"});
    machine_.files().setSecurity(path, security);
  }
  bool pathExists(const std::string& path) override {
    return machine_.files().exists(path);
  }
  void renameEntry(const std::string& from, const std::string& to) override {
    machine_.files().move(from, to);
  }
  bool underWine() const override { return false; }
  unsigned ansiCodePage() const override { return 1252; }
  void setEnvironmentVariable(const std::u16string& name,
                              const std::u16string& value) override {
    machine_.systemInfo().setEnvironmentVariable(name, value);
  }

  // ---- New files and system facts (the run report) ----
  platform::NewFiles& newFiles() override { return machine_.newFiles(); }
  platform::SystemInfo& systemInfo() override { return machine_.systemInfo(); }
  void createFileWithContent(const std::string& path,
                             const std::string& bytes) override {
    // The tree holds the entry and newFiles holds the bytes, so both must be told: existence is
    // asked of the first, content of the second.
    machine_.files().addFile(path);
    machine_.newFiles().setContent(Wide(path), bytes);
  }
  // The fake tree holds a file link as a reparse point without a target;
  // the world remembers where it leads.
  void createFileLink(const std::string& path,
                      const std::string& target) override {
    machine_.files().addFile(path, platform::kFileAttributeNormal |
                                       platform::kFileAttributeReparsePoint);
    linkTargets_[path] = target;
  }
  // Follows links by calling itself with the target, so a link to a link is read through to the
  // last file.
  std::optional<std::string> readFile(const std::string& path) override {
    const auto link = linkTargets_.find(path);
    if (link != linkTargets_.end()) {
      // The remembered target stays in the map when the link itself is removed, so the link's
      // entry must still exist before it is followed.
      return machine_.files().exists(path) ? readFile(link->second)
                                           : std::nullopt;
    }
    return machine_.newFiles().content(Wide(path));
  }
  // Asks for the entry itself and does not consult linkTargets_, so a link whose target is absent
  // still counts.
  bool entryExists(const std::string& path) override {
    return machine_.files().exists(path);
  }
  std::u16string computerName() override { return kComputerName; }
  std::u16string userName() override { return kUserName; }
  std::u16string modulePath() override { return kModulePath; }
  // ---- end of new files and system facts ----

  // ---- Named mutexes ----
  platform::Synchronization& synchronization() override {
    return machine_.synchronization();
  }
  std::u16string uniqueMutexName() override {
    // Counts up before use: the first name ends in 1, the next in 2, so one test can hold several
    // mutexes.
    return fake::widen("Global\\ContractTest-" + std::to_string(++mutexes_));
  }
  std::unique_ptr<MutexHolder> holdMutexElsewhere(
      const std::u16string& name) override {
    return std::make_unique<FakeMutexHolder>(machine_.synchronization(), name);
  }
  // ---- end of named mutexes ----

  platform::EventLog& eventLog() override { return machine_.eventLog(); }

  // The name is the same on each call, while createServiceDependingOn numbers its services and can
  // be called repeatedly in one test.
  std::string createService() override {
    std::string name = "Contract Test Service";
    fake::ServiceBehaviour stopped;
    stopped.initialState = platform::kServiceStopped;
    machine_.services().add(name, stopped);
    return name;
  }
  std::string createServiceDependingOn(const std::string& on) override {
    std::string name = "Contract Test Dependent " + std::to_string(++services_);
    fake::ServiceBehaviour stopped;
    stopped.initialState = platform::kServiceStopped;
    stopped.dependsOn = {on};
    machine_.services().add(name, stopped);
    return name;
  }
  Program harmlessProgram() override { return {kCmd, "cmd.exe /c exit 0"}; }
  Program programEndingWith(std::uint32_t status) override {
    // The fake is told the status as well as the command line, so this call changes the machine
    // and does not merely describe a program.
    machine_.processes().setLife({0, status, {}});
    return {kCmd, "cmd.exe /c exit " + std::to_string(status)};
  }
  // The machine's "cmd.exe /c mkdir" makes the directory its command line
  // names, as the process received it.
  Program directoryMaker(const std::string& path) override {
    // The callback is kept by machine_, a member of this world, so the captured this stays valid
    // for as long as the callback can run.
    machine_.processes().onStart([this](const fake::ProcessLaunch& launch) {
      const std::u16string prefix = u"cmd.exe /c mkdir \"";
      const std::u16string& line = launch.commandLine;
      // The prefix test comes before line.back(), which needs a line that is not empty. Other
      // launches pass through without effect.
      if (launch.applicationName == fake::widen(kCmd) &&
          line.rfind(prefix, 0) == 0 && line.back() == u'"') {
        // Cuts out what stands between the quotes. For C:\Scratch\a the line has 31 characters and
        // the prefix 18, so 31 - 18 - 1 leaves the 12 of the path.
        machine_.files().addDirectory(fake::narrow(
            line.substr(prefix.size(), line.size() - prefix.size() - 1)));
      }
    });
    return {kCmd, "cmd.exe /c mkdir \"" + path + "\""};
  }
  // Looks once without waiting: the directory is made by the start callback, not by a process
  // running alongside.
  bool waitForPath(const std::string& path) override {
    return machine_.files().exists(path);
  }

 private:
  static constexpr const char* kCmd = "C:\\windows\\system32\\cmd.exe";
  // Longer than any buffer: a computer name (MAX_COMPUTERNAME_LENGTH is
  // 15), an account name (UNLEN is 256), paths (MAX_PATH is 260).
  inline static const std::u16string kComputerName =
      u"WORKSTATION-" + std::u16string(300, u'7');
  // 4 + 400 = 404 characters, above the 256 of UNLEN.
  inline static const std::u16string kUserName =
      u"svc-" + std::u16string(400, u'a');
  // 10 + 300 + 19 = 329 characters, above the 260 of MAX_PATH.
  inline static const std::u16string kModulePath =
      u"C:\\Deploy\\" + std::u16string(300, u'd') + u"\\UninstallAgent.exe";

  // The facts, a temporary directory and the system's folders that exist.
  void StageSystemFacts() {
    for (const char* folder :
         {"C:\\windows\\system32", "C:\\windows\\SysWOW64",
          "C:\\Program Files (x86)", "C:\\ProgramData", "C:\\Users\\Public"}) {
      machine_.files().addDirectory(folder);
    }
    // The same constants are returned by computerName, userName and modulePath, so a test can
    // compare what the platform reports with what was staged.
    machine_.systemInfo().setComputerName(kComputerName);
    machine_.systemInfo().setUserName(kUserName);
    machine_.systemInfo().setModuleFileName(kModulePath);
    // The temporary path comes from newFiles, but the directory must stand in the file tree, so
    // the path is first put into the tree's form.
    machine_.files().addDirectory(
        fake::NewFileTree::treePath(machine_.newFiles().tempPath()));
  }

  // This process, in the machine's list of those that run.
  void StageOwnProcess() {
    fake::RunningProcess self;
    // Taken from systemInfo so that the process list and the current process id agree, just as the
    // image path agrees with the module path.
    self.processId = machine_.systemInfo().getCurrentProcessId();
    self.imagePath = kModulePath;
    self.sessionId = 1;
    machine_.processes().addRunning(self);
  }

  // The contract's templates and strings, and panels docked at the top and
  // the left.
  void StageDesktop() {
    fake::FakeDesktop& desktop = machine_.desktop();
    // Left and top are above 0, so a template at 0,0 lies outside the area and has to be pushed to
    // 100,60, which the placement contract checks.
    desktop.setWorkArea({100, 60, 1024, 768});
    const fake::DialogTemplate dialog{
        CONTRACT_DIALOG_X,      CONTRACT_DIALOG_Y,     CONTRACT_DIALOG_WIDTH,
        CONTRACT_DIALOG_HEIGHT, CONTRACT_DIALOG_STYLE, {CONTRACT_CONTROL}};
    desktop.setDialogTemplate(CONTRACT_DIALOG, dialog);
    // Differs from the first template in style alone, so a difference in placement can come only
    // from DS_CENTER.
    fake::DialogTemplate centred = dialog;
    centred.style = CONTRACT_DIALOG_CENTRED_STYLE;
    desktop.setDialogTemplate(CONTRACT_DIALOG_CENTRED, centred);
    desktop.setDialogTemplate(CONTRACT_DIALOG_PLAIN,
                              {CONTRACT_DIALOG_PLAIN_X,
                               CONTRACT_DIALOG_PLAIN_Y,
                               CONTRACT_DIALOG_WIDTH,
                               CONTRACT_DIALOG_HEIGHT,
                               CONTRACT_DIALOG_PLAIN_STYLE,
                               {}});
    // CONTRACT_STRING_MISSING and CONTRACT_DIALOG_MISSING are deliberately not registered, as the
    // contracts expect lookups of them to fail.
    desktop.setString(CONTRACT_STRING, CONTRACT_STRING_TEXT);
    desktop.setString(CONTRACT_LONG_STRING, CONTRACT_LONG_STRING_TEXT);
  }

  // Copies each char to one UTF-16 unit without decoding, which is right for ASCII only; other
  // text needs a real conversion.
  static std::u16string Wide(const std::string& ascii) {
    return {ascii.begin(), ascii.end()};
  }

  // Another process of the fake machine, which the fake's own
  // synchronization models.
  class FakeMutexHolder final : public MutexHolder {
   public:
    FakeMutexHolder(fake::FakeSynchronization& synchronization,
                    std::u16string name)
        : synchronization_(synchronization), name_(std::move(name)) {
      // Uses the member, because the parameter has been moved from by now. The mutex is held from
      // construction on.
      synchronization_.anotherProcessTakes(name_);
    }
    // A holder dropped without a call to release or endWithoutReleasing counts as a process that
    // ended while holding the mutex.
    ~FakeMutexHolder() override {
      if (holding_) {
        synchronization_.anotherProcessEndsWithoutReleasing(name_);
      }
    }
    // A copy would have its own holding_ flag, and the two destructors would end the same hold
    // twice.
    FakeMutexHolder(const FakeMutexHolder&) = delete;
    FakeMutexHolder& operator=(const FakeMutexHolder&) = delete;
    void release() override {
      // Cleared so that the destructor does not also report an end without release.
      holding_ = false;
      synchronization_.anotherProcessReleases(name_);
    }
    void endWithoutReleasing() override {
      holding_ = false;
      synchronization_.anotherProcessEndsWithoutReleasing(name_);
    }

   private:
    fake::FakeSynchronization& synchronization_;
    std::u16string name_;
    bool holding_ = true;
  };

  fake::Machine machine_;
  unsigned mutexes_ = 0;
  unsigned services_ = 0;
  std::string boxCaption_;
  // Link path to target, keyed by the exact spelling given to createFileLink; readFile must be
  // passed the same spelling to follow the link.
  std::map<std::string, std::string> linkTargets_;
};

}  // namespace

// Each call builds a separate machine, so nothing staged or left behind by one test reaches the
// next.
std::unique_ptr<World> makeWorld() { return std::make_unique<FakeWorld>(); }

}  // namespace contract
