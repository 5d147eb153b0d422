// A machine the platform contracts run against: the platform parts under
// test plus the set-up the platform port has no operation for. Each world
// works below its own scratch key and scratch directory, so parallel runs
// do not collide, and removes everything it created when destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/event_log.h"
#include "platform/files.h"
#include "platform/new_files.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/synchronization.h"
#include "platform/system_info.h"

namespace contract {

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegBinary = 3;

// What a thread watching for a message box saw of it when it showed.
struct MessageBoxSighting {
  bool shown = false;
  platform::WindowHandle owner;
  bool ownerEnabled = true;
};

struct Program {
  std::string applicationName;  // full path of a program that exits at once
  std::string commandLine;
};

class World {
 public:
  virtual ~World() = default;

  virtual platform::Registry& registry() = 0;
  virtual platform::Files& files() = 0;
  virtual platform::Services& services() = 0;
  virtual platform::Processes& processes() = 0;
  virtual platform::Clock& clock() = 0;

  // ---- Desktop ----
  // Its dialog templates and strings are those of desktop_resources.h. Its
  // work area does not start at the screen's corner, as with panels docked
  // at the top and the left: the fake stages one, and under Wine the test
  // run docks them on the display before the prefix starts.
  virtual platform::Desktop& desktop() = 0;
  // A window title no parallel test process uses, made from base.
  virtual std::string uniqueTitle(const std::string& base) = 0;
  // A visible top-level window with that title, on a thread of its own that
  // handles its messages as a plain window does, until the world ends; a
  // hung one takes no messages from now on, for kHungForMs at most.
  static constexpr std::uint32_t kHungForMs = 30000;
  virtual platform::WindowHandle createWindow(const std::string& title,
                                              bool hung) = 0;
  virtual bool isWindowEnabled(platform::WindowHandle window) = 0;
  // The next message box with this caption is answered with OK as soon as
  // it shows; what was seen of it then.
  virtual void answerMessageBox(const std::string& caption) = 0;
  virtual MessageBoxSighting messageBoxSighting() = 0;

  // Registry set-up; paths are below HKLM. The scratch key exists, empty.
  virtual std::string registryScratch() const = 0;
  virtual void createKey(const std::string& path) = 0;
  // As RegSetValueExA sets it: a string type's bytes are ANSI text, which
  // the registry keeps as UTF-16.
  virtual void setValue(const std::string& path, const std::string& name,
                        const std::vector<std::uint8_t>& data,
                        std::uint32_t type) = 0;
  // As RegSetValueExW sets it: the bytes kept as given.
  virtual void setWideValue(const std::string& path, const std::string& name,
                            const std::vector<std::uint8_t>& data,
                            std::uint32_t type) = 0;
  virtual bool keyExists(const std::string& path) = 0;
  // The same in the 64-bit view, which a 32-bit program on 64-bit Windows
  // reaches only with KEY_WOW64_64KEY (on 32-bit Windows, the one view).
  virtual void createKeyIn64BitView(const std::string& path) = 0;
  virtual bool keyExistsIn64BitView(const std::string& path) = 0;

  // File set-up; full paths in UTF-8, of any length, possibly in the
  // long-path form for names with trailing dots or spaces. The scratch
  // directory exists, empty.
  virtual std::string scratchRoot() const = 0;
  virtual void createDirectory(const std::string& path) = 0;
  virtual void createFile(const std::string& path) = 0;
  virtual void makeReadOnly(const std::string& path) = 0;
  // Opened without sharing deletion, until the world ends.
  virtual void holdOpen(const std::string& path) = 0;
  // A directory link at path leading to target: a junction or directory
  // symbolic link on Windows, a Unix symbolic link under Wine.
  virtual void createDirectoryLink(const std::string& path,
                                   const std::string& target) = 0;
  // Replaces the entry's access list by one that lets Everyone do
  // anything (the system and the administrators keep theirs), as a
  // careless installer or a hostile owner would set it.
  virtual void grantEveryone(const std::string& path) = 0;
  virtual bool pathExists(const std::string& path) = 0;
  // Renames an entry, as a rival process would swap one for another; open
  // handles that share deletion do not keep it from moving.
  virtual void renameEntry(const std::string& from, const std::string& to) = 0;

  // ---- New files and system facts (the run report) ----
  virtual platform::NewFiles& newFiles() = 0;
  virtual platform::SystemInfo& systemInfo() = 0;
  // A file at path holding bytes.
  virtual void createFileWithContent(const std::string& path,
                                     const std::string& bytes) = 0;
  // A symbolic link to a file at path leading to target, which need not
  // exist: a Unix symbolic link under Wine.
  virtual void createFileLink(const std::string& path,
                              const std::string& target) = 0;
  // The bytes of the file at path, through a link; none when it cannot be
  // opened for reading.
  virtual std::optional<std::string> readFile(const std::string& path) = 0;
  // Whether the directory lists an entry at path: a link is seen whether
  // or not it leads anywhere.
  virtual bool entryExists(const std::string& path) = 0;
  // The computer's and the account's names and the running program's path,
  // as the world knows them apart from the operations under test: the fake
  // machine is given names and a path longer than any buffer a caller
  // could fix; Windows tells them through the environment and its own
  // longest buffer.
  virtual std::u16string computerName() = 0;
  virtual std::u16string userName() = 0;
  virtual std::u16string modulePath() = 0;
  // ---- end of new files and system facts ----
  // File system: where the platforms differ. True for the real
  // implementation under Wine, whose directory links are Unix symbolic
  // links; false for Windows and for the fake, which models Windows.
  virtual bool underWine() const = 0;
  // The system's ANSI code page (1252 on a Western machine).
  virtual unsigned ansiCodePage() const = 0;
  // Sets a variable of the environment the operations under test see,
  // until the world ends.
  virtual void setEnvironmentVariable(const std::u16string& name,
                                      const std::u16string& value) = 0;

  // ---- Named mutexes ----
  virtual platform::Synchronization& synchronization() = 0;
  // A name in the global namespace that no parallel test process uses.
  virtual std::u16string uniqueMutexName() = 0;
  // Another process holding a named mutex: it creates the mutex (with a
  // descriptor that admits everyone) or opens it, takes it once it is
  // free, and keeps it until told. Either call returns once that process
  // has ended; one that is never told ends without releasing it when the
  // holder goes.
  class MutexHolder {
   public:
    virtual ~MutexHolder() = default;
    virtual void release() = 0;
    virtual void endWithoutReleasing() = 0;
  };
  virtual std::unique_ptr<MutexHolder> holdMutexElsewhere(
      const std::u16string& name) = 0;
  // ---- end of named mutexes ----

  // The Application event log.
  virtual platform::EventLog& eventLog() = 0;

  // A new stopped service with a unique name, which it returns.
  virtual std::string createService() = 0;
  // The same, depending on the service named on.
  virtual std::string createServiceDependingOn(const std::string& on) = 0;
  virtual Program harmlessProgram() = 0;
  // A program that ends at once with that exit status.
  virtual Program programEndingWith(std::uint32_t status) = 0;
  // A program that makes the directory at path (a full path in UTF-8), its
  // name passed on the command line as it is; and whether the directory is
  // there, or comes within 30 s (a started program's effect).
  virtual Program directoryMaker(const std::string& path) = 0;
  virtual bool waitForPath(const std::string& path) = 0;
};

// The world of this build: the fake machine natively, the real machine in
// the Windows build.
std::unique_ptr<World> makeWorld();

}  // namespace contract
