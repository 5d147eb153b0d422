// The contracts' world on the real machine: the Windows implementation of
// the platform port, with set-up done through the Windows API directly.
// Under Wine a directory link is a Unix symbolic link, made by running
// /bin/ln, since Wine 8's CreateSymbolicLinkA reports success without
// creating anything.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "contract/win32_desktop_world.h"
#include "contract/win32_mutex_holder.h"
#include "contract/world.h"
#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace contract {
namespace {

// The number in the message is the thread's last error, so a caller with clean-up between the
// failing call and this one has to keep that value, as createServiceWith does.
void require(bool ok, const std::string& what) {
  if (!ok) {
    throw std::runtime_error(what + " failed with " +
                             std::to_string(GetLastError()));
  }
}

// Registry functions return their error and do not set the last error, so it is stored there first
// for require to report. A caller can therefore close its key before it checks the result.
void requireSuccess(LONG error, const std::string& what) {
  SetLastError(static_cast<DWORD>(error));
  require(error == ERROR_SUCCESS, what);
}

// "<process id>-<sequence>": unique among parallel test processes.
std::string uniqueSuffix() {
  // One counter serves titles, mutexes, services, keys and directories, so a suffix is not
  // repeated within the process either. In process 4321 the first is "4321-1".
  static std::atomic<unsigned> sequence{0};
  return std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(++sequence);
}

// Wine's path translation, absent on Windows.
class WineHost {
 public:
  // Windows' kernel32 exports neither function, so both pointers stay null there and present() is
  // false. unixPath and run call through these pointers without a check and may be used only when
  // present() is true.
  WineHost() {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    toUnix_ = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(kernel, "wine_get_unix_file_name")));
    toDos_ = reinterpret_cast<ToDos>(reinterpret_cast<void*>(
        GetProcAddress(kernel, "wine_get_dos_file_name")));
  }
  bool present() const { return toUnix_ != nullptr && toDos_ != nullptr; }
  std::string unixPath(const std::string& windowsPath) const;
  // Runs a Unix program; Wine reports no exit status for it, so the caller
  // waits for its effect.
  void run(const std::string& unixProgram, const std::string& arguments) const;

 private:
  using ToUnix = char*(CDECL*)(LPCWSTR);
  using ToDos = WCHAR*(CDECL*)(LPCSTR);

  ToUnix toUnix_ = nullptr;
  ToDos toDos_ = nullptr;
};

// UTF-8 to UTF-16: test paths are UTF-8, as the Unix side of Wine is.
std::wstring wide(const std::string& text) {
  // UTF-16 needs no more units than UTF-8 has bytes, so one unit per byte and one for the
  // terminator is enough. The length -1 makes the call count the terminator, which is then cut
  // off: "é" is 2 bytes, the buffer has 3 units, the call returns 2 and the result has 1. A failed
  // conversion gives an empty string.
  std::wstring result(text.size() + 1, L'\0');
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, result.data(),
                          static_cast<int>(result.size()));
  result.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return result;
}

std::string WineHost::unixPath(const std::string& windowsPath) const {
  char* path = toUnix_(wide(windowsPath).c_str());
  require(path != nullptr, "wine_get_unix_file_name " + windowsPath);
  std::string result = path;
  // Wine allocates the returned path on the process heap and leaves it to the caller, so it is
  // copied and then freed here.
  HeapFree(GetProcessHeap(), 0, path);
  return result;
}

void WineHost::run(const std::string& unixProgram,
                   const std::string& arguments) const {
  WCHAR* program = toDos_(unixProgram.c_str());
  require(program != nullptr, "wine_get_dos_file_name " + unixProgram);
  std::string commandLine = unixProgram + " " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into its command line, so it gets a buffer of its own and not a
  // constant string.
  std::wstring line = wide(commandLine);
  const BOOL started =
      CreateProcessW(program, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     nullptr, &startup, &process);
  HeapFree(GetProcessHeap(), 0, program);
  require(started != FALSE, "running " + commandLine);
  // Closing the handles does not end the program; it runs on after this method returns.
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// Quotes inside the text are not escaped, so paths passed here must contain none.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// --- File set-up: full paths in UTF-8, used in the long-path form so
// that any depth and any name (a trailing dot or space) can be made.
constexpr const char* kLongPrefix = "\\\\?\\";

// Searching backwards from position 0 can match only at the start, so this is a "starts with"
// test; 4 is the length of the prefix. "\\?\C:\a" becomes "C:\a", and a path without the prefix
// comes back unchanged.
std::string withoutLongPrefix(const std::string& path) {
  return path.rfind(kLongPrefix, 0) == 0 ? path.substr(4) : path;
}

// Takes a path with or without the prefix and gives it exactly one. Windows does not normalise
// such a path, so it must be absolute and use backslashes.
std::wstring longPath(const std::string& path) {
  return wide(kLongPrefix + withoutLongPrefix(path));
}

// True for a file as well as a directory. Any failure to read the attributes counts as absence,
// not just a missing entry.
bool exists(const std::string& path) {
  return GetFileAttributesW(longPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Polls for a state a Unix program brings about.
bool waitFor(bool wanted, const std::string& path) {
  // 250 tries 20 ms apart give the other program about five seconds; a state that is already there
  // returns without a sleep.
  for (int attempt = 0; attempt < 250; ++attempt) {
    if (exists(path) == wanted) {
      return true;
    }
    Sleep(20);
  }
  return false;
}

// Removes a directory tree set up by a test (a long-path-form path), never
// descending into links.
void removeTree(const std::wstring& path) {
  // Failures are passed over, so one entry that cannot be deleted does not stop the rest from
  // going. The path must come without a trailing backslash, because "\*" is appended to it.
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      const std::wstring child = path + L"\\" + name;
      if (name == L"." || name == L"..") {
        continue;
      }
      // A read-only file cannot be deleted, and makeReadOnly leaves such files behind, so the
      // attributes are cleared first.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      const DWORD kind =
          entry.dwFileAttributes &
          (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
      // A plain directory has just the first of the two bits and is emptied by recursion. A
      // directory link has both, and RemoveDirectoryW takes away the link while its target keeps
      // its contents.
      if (kind == FILE_ATTRIBUTE_DIRECTORY) {
        removeTree(child);
      } else if (kind != 0) {
        RemoveDirectoryW(child.c_str());
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(find, &entry));
    // An open search keeps the directory in use, so it is closed before the directory itself is
    // removed below.
    FindClose(find);
  }
  RemoveDirectoryW(path.c_str());
}
// --- End of file set-up helpers.

std::string systemDirectory() {
  char directory[MAX_PATH];
  const UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  // A buffer that is too small makes the call return the size it needs, so a length of MAX_PATH or
  // more is a failure and not a path.
  require(length > 0 && length < MAX_PATH, "GetSystemDirectoryA");
  return directory;
}

class Win32World final : public World {
 public:
  Win32World();
  ~Win32World() override;

  // ---- Desktop (win32_desktop_world.h) ----
  platform::Desktop& desktop() override { return desktop_; }
  std::string uniqueTitle(const std::string& base) override {
    return base + " " + uniqueSuffix();
  }
  platform::WindowHandle createWindow(const std::string& title,
                                      bool hung) override {
    // The world owns the window's thread until it ends, so the returned handle stays usable
    // through the test without the caller keeping anything.
    windows_.push_back(std::make_unique<WindowThread>(title, hung, kHungForMs));
    return platform::win32::FromNative<platform::WindowTag>(
        windows_.back()->window());
  }
  bool isWindowEnabled(platform::WindowHandle window) override {
    return IsWindowEnabled(platform::win32::ToNative<HWND>(window)) != FALSE;
  }
  void answerMessageBox(const std::string& caption) override {
    // A message box blocks the thread that shows it, so the watcher has to be started before the
    // test opens the box.
    answerer_ = std::make_unique<MessageBoxAnswerer>(caption);
  }
  MessageBoxSighting messageBoxSighting() override {
    // Blocks until the watcher has finished, which can take the whole of its waiting time when no
    // box appears. Without an earlier answerMessageBox the result is a default sighting.
    return answerer_ != nullptr ? answerer_->sighting() : MessageBoxSighting{};
  }

  platform::Registry& registry() override { return registry_; }
  platform::Files& files() override { return files_; }
  platform::Services& services() override { return services_; }
  platform::Processes& processes() override { return processes_; }
  platform::Clock& clock() override { return clock_; }

  std::string registryScratch() const override { return registryScratch_; }
  void createKey(const std::string& path) override;
  void setValue(const std::string& path, const std::string& name,
                const std::vector<std::uint8_t>& data,
                std::uint32_t type) override;
  void setWideValue(const std::string& path, const std::string& name,
                    const std::vector<std::uint8_t>& data,
                    std::uint32_t type) override;
  bool keyExists(const std::string& path) override;
  void createKeyIn64BitView(const std::string& path) override;
  bool keyExistsIn64BitView(const std::string& path) override;

  std::string scratchRoot() const override { return scratchRoot_; }
  void createDirectory(const std::string& path) override;
  void createFile(const std::string& path) override;
  void makeReadOnly(const std::string& path) override;
  void holdOpen(const std::string& path) override;
  void createDirectoryLink(const std::string& path,
                           const std::string& target) override;
  void grantEveryone(const std::string& path) override;
  bool pathExists(const std::string& path) override { return exists(path); }
  void renameEntry(const std::string& from, const std::string& to) override {
    require(
        MoveFileExW(longPath(from).c_str(), longPath(to).c_str(), 0) != FALSE,
        "MoveFileExW " + from);
  }
  bool underWine() const override { return wine_.present(); }
  unsigned ansiCodePage() const override { return GetACP(); }
  void setEnvironmentVariable(const std::u16string& name,
                              const std::u16string& value) override;

  // ---- New files and system facts (the run report) ----
  platform::NewFiles& newFiles() override { return newFiles_; }
  platform::SystemInfo& systemInfo() override { return systemInfo_; }
  void createFileWithContent(const std::string& path,
                             const std::string& bytes) override;
  void createFileLink(const std::string& path,
                      const std::string& target) override;
  std::optional<std::string> readFile(const std::string& path) override;
  bool entryExists(const std::string& path) override;
  // Read from the environment, so the value the tests expect does not come through the SystemInfo
  // port they compare it with. The same holds for userName.
  std::u16string computerName() override {
    return environment(L"COMPUTERNAME");
  }
  std::u16string userName() override { return environment(L"USERNAME"); }
  std::u16string modulePath() override;
  // ---- end of new files and system facts ----

  // ---- Named mutexes ----
  platform::Synchronization& synchronization() override {
    return synchronization_;
  }
  std::u16string uniqueMutexName() override {
    // The "Global\" prefix makes the mutex visible in all sessions. The name has to stay ASCII,
    // since it is widened byte by byte here and narrowed again for the holder's command line.
    const std::string name = "Global\\ContractTest-" + uniqueSuffix();
    return {name.begin(), name.end()};
  }
  std::unique_ptr<MutexHolder> holdMutexElsewhere(
      const std::u16string& name) override {
    // CreateEventA opens an event that already exists under its name, so a stem used twice could
    // find "-taken" signalled by an earlier holder. Hence a fresh suffix for each holder.
    return std::make_unique<Win32MutexHolder>(
        name, "ContractTestHolder-" + uniqueSuffix());
  }
  // ---- end of named mutexes ----

  platform::EventLog& eventLog() override { return eventLog_; }

  std::string createService() override;
  std::string createServiceDependingOn(const std::string& on) override;
  Program harmlessProgram() override;
  Program programEndingWith(std::uint32_t status) override;
  Program directoryMaker(const std::string& path) override;
  bool waitForPath(const std::string& path) override;

 private:
  static std::u16string environment(const wchar_t* name);
  void removeLinks();
  void removeServices();
  std::string createServiceWith(const std::string& dependsOn);

  void makeUnixLink(const std::string& path, const std::string& target);

  platform::win32::Win32Registry registry_;
  platform::win32::Win32Files files_;
  platform::win32::Win32Services services_;
  platform::win32::Win32Processes processes_;
  platform::win32::Win32Clock clock_;
  // ---- Desktop ----
  platform::win32::Win32Desktop desktop_;
  std::vector<std::unique_ptr<WindowThread>> windows_;
  std::unique_ptr<MessageBoxAnswerer> answerer_;
  // ----
  platform::win32::Win32NewFiles newFiles_;
  platform::win32::Win32SystemInfo systemInfo_;
  platform::win32::Win32Synchronization synchronization_;
  platform::win32::Win32EventLog eventLog_;
  WineHost wine_;
  // Set before the constructor's body runs, so it takes its sequence number ahead of scratchRoot_:
  // in a process that has used no suffix yet, the key ends in "-1" and the directory in "-2".
  std::string registryScratch_ = "SOFTWARE\\ContractTests\\" + uniqueSuffix();
  std::string scratchRoot_;
  std::vector<HANDLE> held_;
  std::vector<std::string> links_;
  std::vector<std::string> createdServices_;
  std::vector<std::wstring> variables_;
};

Win32World::Win32World() {
  char temp[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, temp);
  require(length > 0 && length < MAX_PATH, "GetTempPathA");
  // GetTempPathA returns a path that ends in a backslash, so none is added.
  scratchRoot_ = std::string(temp) + "contract-" + uniqueSuffix();
  createDirectory(scratchRoot_);
  createKey(registryScratch_);
}

// Clean-up is best effort: a failure here must not end the test run.
Win32World::~Win32World() {
  // The handles from holdOpen block deletion of their files, so they are closed before the tree is
  // removed.
  for (HANDLE handle : held_) {
    CloseHandle(handle);
  }
  // An exception leaving a destructor ends the process, and the Wine calls in removeLinks can
  // throw. Links go before the tree because under Wine a link looks like its target, and
  // removeTree would walk into it.
  try {
    removeLinks();
    removeTree(longPath(scratchRoot_));
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch)
  }
  RegDeleteTreeA(HKEY_LOCAL_MACHINE, registryScratch_.c_str());
  // A key that still has subkeys is not deleted, so the scratch keys of test processes running in
  // parallel survive this.
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ContractTests");  // if empty
  // In a 32-bit process the calls above reach the redirected 32-bit view. Keys made by
  // createKeyIn64BitView lie in the other view and need this second pass.
  HKEY tests64 = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ContractTests", 0,
                    KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                    &tests64) == ERROR_SUCCESS) {
    // The tree is named relative to the opened parent, so the last part of the path is enough:
    // "SOFTWARE\ContractTests\4321-1" gives "4321-1".
    RegDeleteTreeA(
        tests64,
        registryScratch_.substr(registryScratch_.rfind('\\') + 1).c_str());
    RegCloseKey(tests64);
    RegDeleteKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ContractTests",
                    KEY_WOW64_64KEY, 0);  // if empty
  }
  for (const std::wstring& name : variables_) {
    // A null value removes the variable, so later tests in this process do not see it.
    SetEnvironmentVariableW(name.c_str(), nullptr);
  }
  try {
    // Has a try block of its own, so that a failure among the links or files does not leave
    // services installed.
    removeServices();
  } catch (const std::exception&) {  // NOLINT(bugprone-empty-catch)
  }
}

void Win32World::removeLinks() {
  for (const std::string& link : links_) {
    if (wine_.present()) {
      wine_.run("/bin/rm", "-f " + quoted(wine_.unixPath(link)));
      // rm runs on its own after run returns, so its effect is awaited; the tree is removed next
      // and should no longer contain the link. The result is ignored, since clean-up goes on
      // either way.
      waitFor(false, link);
    } else {
      RemoveDirectoryW(longPath(link).c_str());
    }
  }
}

void Win32World::removeServices() {
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  for (const std::string& name : createdServices_) {
    // A service that is already gone cannot be opened and is skipped.
    SC_HANDLE service = OpenServiceA(manager, name.c_str(), DELETE);
    if (service != nullptr) {
      DeleteService(service);
      // DeleteService just marks the service; it disappears once the open handles to it are
      // closed.
      CloseServiceHandle(service);
    }
  }
  CloseServiceHandle(manager);
}

void Win32World::createKey(const std::string& path) {
  HKEY key = nullptr;
  // Creates missing parent keys too and opens a key that already exists, so calling this twice for
  // one path does no harm.
  requireSuccess(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr,
                                 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                 "RegCreateKeyExA " + path);
  RegCloseKey(key);
}

void Win32World::setValue(const std::string& path, const std::string& name,
                          const std::vector<std::uint8_t>& data,
                          std::uint32_t type) {
  HKEY key = nullptr;
  requireSuccess(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr,
                                 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                 "RegCreateKeyExA " + path);
  // The ANSI call converts string types from the code page before they are stored, while binary
  // data goes in as it is. The terminator of a string must be part of data, since its size is
  // passed on unchanged.
  const LONG error = RegSetValueExA(key, name.c_str(), 0, type, data.data(),
                                    static_cast<DWORD>(data.size()));
  // Closed before the check, because requireSuccess may throw; the error is held in a local
  // variable until then.
  RegCloseKey(key);
  requireSuccess(error, "RegSetValueExA " + name);
}

void Win32World::setWideValue(const std::string& path, const std::string& name,
                              const std::vector<std::uint8_t>& data,
                              std::uint32_t type) {
  HKEY key = nullptr;
  requireSuccess(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr,
                                 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                 "RegCreateKeyExA " + path);
  // The wide call stores string data as the UTF-16 bytes given, without conversion, and the name
  // is taken as UTF-8. A test can thus store text that the ANSI code page has no characters for.
  const LONG error =
      RegSetValueExW(key, wide(name).c_str(), 0, type, data.data(),
                     static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  requireSuccess(error, "RegSetValueExW " + name);
}

void Win32World::createKeyIn64BitView(const std::string& path) {
  HKEY key = nullptr;
  // KEY_WOW64_64KEY selects the 64-bit view whatever the bitness of the test program; in a 64-bit
  // process it is the same view createKey uses.
  requireSuccess(
      RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0,
                      KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
      "RegCreateKeyExA (64-bit view) " + path);
  RegCloseKey(key);
}

bool Win32World::keyExistsIn64BitView(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0,
                    KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

void Win32World::setEnvironmentVariable(const std::u16string& name,
                                        const std::u16string& value) {
  // wchar_t has 16 bits on Windows, so copying unit by unit loses nothing and keeps surrogate
  // pairs intact.
  const std::wstring wideName(name.begin(), name.end());
  const std::wstring wideValue(value.begin(), value.end());
  require(SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str()) != 0,
          "SetEnvironmentVariableW");
  variables_.push_back(wideName);
}

bool Win32World::keyExists(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) !=
      ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(key);
  return true;
}

void Win32World::createDirectory(const std::string& path) {
  const std::string plain = withoutLongPrefix(path);
  // Missing parents are made first, by recursion. For "C:\a\b" the last backslash is at 4, so
  // "C:\a" is checked and made if absent; there the backslash is at 2, and the recursion stops
  // before the drive itself.
  const std::size_t slash = plain.rfind('\\');
  if (slash != std::string::npos && slash > 2 &&
      !exists(plain.substr(0, slash))) {
    createDirectory(plain.substr(0, slash));
  }
  // A directory that already exists is accepted, so the other set-up methods can call this for a
  // parent without checking.
  require(CreateDirectoryW(longPath(plain).c_str(), nullptr) != FALSE ||
              GetLastError() == ERROR_ALREADY_EXISTS,
          "CreateDirectoryW " + plain);
}

void Win32World::createFile(const std::string& path) {
  const std::string plain = withoutLongPrefix(path);
  createDirectory(plain.substr(0, plain.rfind('\\')));
  // CREATE_ALWAYS empties a file that already exists, so the result is an empty file in either
  // case.
  HANDLE file = CreateFileW(longPath(plain).c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  require(file != INVALID_HANDLE_VALUE, "CreateFileW " + plain);
  CloseHandle(file);
}

void Win32World::makeReadOnly(const std::string& path) {
  // Replaces all settable attributes with this one; removeTree resets it when the world ends.
  require(SetFileAttributesW(longPath(path).c_str(), FILE_ATTRIBUTE_READONLY) !=
              FALSE,
          "SetFileAttributesW " + path);
}

void Win32World::grantEveryone(const std::string& path) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  require(ConvertStringSecurityDescriptorToSecurityDescriptorW(
              L"D:(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;WD)", SDDL_REVISION_1,
              &descriptor, nullptr) != FALSE,
          "ConvertStringSecurityDescriptorToSecurityDescriptorW");
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
  std::wstring name = longPath(path);
  const DWORD error = SetNamedSecurityInfoW(
      name.data(), SE_FILE_OBJECT,
      DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
      nullptr, dacl, nullptr);
  LocalFree(descriptor);
  require(error == ERROR_SUCCESS, "SetNamedSecurityInfoW " + path);
}

void Win32World::holdOpen(const std::string& path) {
  // FILE_SHARE_DELETE is left out on purpose of the set-up: others may read and write the file,
  // but deleting or renaming it fails while the handle is open. The destructor closes it.
  HANDLE file = CreateFileW(longPath(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  require(file != INVALID_HANDLE_VALUE, "CreateFileW " + path);
  held_.push_back(file);
}

// A Unix symbolic link at path to target, made from the Unix side.
void Win32World::makeUnixLink(const std::string& path,
                              const std::string& target) {
  // The parent is translated by Wine and the last part is appended unchanged, so the link gets
  // exactly the name asked for. ln may still be running on return, and both callers poll for the
  // link.
  const std::string directory = path.substr(0, path.rfind('\\'));
  const std::string name = path.substr(path.rfind('\\') + 1);
  wine_.run("/bin/ln", "-s " + quoted(wine_.unixPath(target)) + " " +
                           quoted(wine_.unixPath(directory) + "/" + name));
}

void Win32World::createDirectoryLink(const std::string& path,
                                     const std::string& target) {
  createDirectory(path.substr(0, path.rfind('\\')));
  // Noted before the link is made, so that a link which turns up after a failed wait is still
  // removed.
  links_.push_back(path);
  if (wine_.present()) {
    makeUnixLink(path, target);
    // exists sees a link under Wine only through its target, so the target must be there before
    // this is called; createFileLink asks entryExists and can also make a dangling link.
    require(waitFor(true, path), "/bin/ln -s for " + path);
    return;
  }
  // Lets an account without administrator rights create links where the system is in developer
  // mode.
  constexpr DWORD kAllowUnprivilegedCreate = 0x2;
  require(CreateSymbolicLinkW(
              longPath(path).c_str(), longPath(target).c_str(),
              SYMBOLIC_LINK_FLAG_DIRECTORY | kAllowUnprivilegedCreate) != FALSE,
          "CreateSymbolicLinkW " + path);
}

// ---- New files and system facts (the run report) ----

void Win32World::createFileWithContent(const std::string& path,
                                       const std::string& bytes) {
  createDirectory(path.substr(0, path.rfind('\\')));
  // The path is used as given, in the ANSI code page and without the long prefix, so the usual
  // length limit applies here, unlike in createFile.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  require(file != INVALID_HANDLE_VALUE, "CreateFileA " + path);
  DWORD written = 0;
  const BOOL wrote = WriteFile(
      file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  // Closed before the check, so a failed write does not leave the file locked. A short write
  // counts as a failure too.
  CloseHandle(file);
  require(wrote != FALSE && written == bytes.size(), "WriteFile " + path);
}

// Under Wine a Unix symbolic link made with /bin/ln; the link is removed
// with the others when the world ends.
void Win32World::createFileLink(const std::string& path,
                                const std::string& target) {
  createDirectory(path.substr(0, path.rfind('\\')));
  links_.push_back(path);
  if (wine_.present()) {
    makeUnixLink(path, target);
    bool made = false;
    for (int attempt = 0; attempt < 50 && !made; ++attempt) {
      // Each try runs a shell on the Unix side and waits for its answer, which spaces the tries
      // without a sleep.
      made = entryExists(path);
    }
    require(made, "/bin/ln -s for " + path);
    return;
  }
  constexpr DWORD kAllowUnprivilegedCreate = 0x2;
  require(CreateSymbolicLinkA(path.c_str(), target.c_str(),
                              kAllowUnprivilegedCreate) != FALSE,
          "CreateSymbolicLinkA " + path);
}

std::optional<std::string> Win32World::readFile(const std::string& path) {
  // Sharing for writing lets a test read a file that a program still has open, if that program
  // allows reading. A file that cannot be opened gives nullopt, an empty one an empty string.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  std::string bytes;
  char chunk[4096];
  DWORD read = 0;
  // Success with no bytes read is the end of the file: 10000 bytes come as 4096, 4096 and 1808,
  // and the next read ends the loop.
  while (ReadFile(file, chunk, sizeof chunk, &read, nullptr) != FALSE &&
         read > 0) {
    bytes.append(chunk, read);
  }
  CloseHandle(file);
  return bytes;
}

// Wine lists no dangling link and follows every other, so under Wine the
// Unix side is asked; its answer comes back as a file, moved into place
// once written.
bool Win32World::entryExists(const std::string& path) {
  if (!wine_.present()) {
    WIN32_FIND_DATAA entry;
    // The search reports the directory entry itself and does not follow a link, so a dangling link
    // is found as well.
    HANDLE find = FindFirstFileA(path.c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      FindClose(find);
    }
    return find != INVALID_HANDLE_VALUE;
  }
  // Lies beside the scratch directory and not in it, so a test that lists its directory does not
  // meet the answer file.
  const std::string answer = scratchRoot_ + "-answer-" + uniqueSuffix();
  const std::string unixAnswer = wine_.unixPath(answer);
  std::string entry = wine_.unixPath(path);
  entry.insert(0, 1, '\'').push_back('\'');
  // -e follows a link and is false for a dangling one, which -L then catches. The paths stand in
  // single quotes because the whole script is put in double quotes, so they may contain spaces but
  // neither kind of quote.
  std::string script = "if [ -e " + entry + " ] || [ -L " + entry;
  script += " ]; then echo yes; else echo no; fi > '" + unixAnswer;
  // The shell creates its output file before echo writes to it, so waiting for that file could
  // find it empty. The move within one directory makes the answer appear complete.
  script += ".part' && mv '" + unixAnswer + ".part' '" + unixAnswer + "'";
  wine_.run("/bin/sh", "-c " + quoted(script));
  require(waitFor(true, answer), "asking the Unix side about " + path);
  const std::optional<std::string> said = readFile(answer);
  DeleteFileA(answer.c_str());
  // The answer ends in a line break, so its start is compared and not the whole text.
  return said.has_value() && said->rfind("yes", 0) == 0;
}

std::u16string Win32World::environment(const wchar_t* name) {
  // 32768 units hold the longest value a variable can have, 32767, and its terminator. A variable
  // that is unset or empty returns 0 and fails the check below.
  std::wstring value(UNICODE_STRING_MAX_CHARS + 1, L'\0');
  const DWORD length = GetEnvironmentVariableW(
      name, value.data(), static_cast<DWORD>(value.size()));
  require(length > 0 && length < value.size(), "GetEnvironmentVariableW");
  return {platform::win32::FromWide(value.c_str()), length};
}

std::u16string Win32World::modulePath() {
  std::wstring path(UNICODE_STRING_MAX_CHARS + 1, L'\0');
  const DWORD length =
      GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  // A path that does not fit is cut short and the call returns the full buffer size, so a length
  // equal to the size is refused.
  require(length > 0 && length < path.size(), "GetModuleFileNameW");
  return {platform::win32::FromWide(path.c_str()), length};
}

// ---- end of new files and system facts ----

std::string Win32World::createService() { return createServiceWith({}); }

std::string Win32World::createServiceDependingOn(const std::string& on) {
  return createServiceWith(on);
}

// A stopped service, depending on the one named when a name is given.
std::string Win32World::createServiceWith(const std::string& dependsOn) {
  std::string name = "ContractTest-" + uniqueSuffix();
  const std::string binary = quoted(systemDirectory() + "\\cmd.exe");
  // A list of names, each ending in a NUL, the list in another.
  const std::string dependencies = dependsOn + std::string(2, '\0');
  SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  require(manager != nullptr, "OpenSCManagerA");
  // Registered for start on demand and not started here, so cmd.exe merely serves as a program
  // path that exists.
  SC_HANDLE service = CreateServiceA(
      manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
      SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START, SERVICE_ERROR_IGNORE,
      binary.c_str(), nullptr, nullptr,
      dependsOn.empty() ? nullptr : dependencies.c_str(), nullptr, nullptr);
  // Closing the manager may change the last error, so the one from CreateServiceA is kept and put
  // back for require to report.
  const DWORD error = GetLastError();
  CloseServiceHandle(manager);
  SetLastError(error);
  require(service != nullptr, "CreateServiceA " + name);
  CloseServiceHandle(service);
  // Noted only once the service exists; removeServices deletes it when the world ends.
  createdServices_.push_back(name);
  return name;
}

Program Win32World::harmlessProgram() {
  // The first part is the program's full path, the second its whole command line, which by custom
  // repeats the program name as its first word.
  return {systemDirectory() + "\\cmd.exe", "cmd.exe /c exit 0"};
}

Program Win32World::programEndingWith(std::uint32_t status) {
  return {systemDirectory() + "\\cmd.exe",
          "cmd.exe /c exit " + std::to_string(status)};
}

Program Win32World::directoryMaker(const std::string& path) {
  // cmd.exe does its work after it has been started, so a test follows up with waitForPath. The
  // quotes keep a path with spaces in one piece.
  return {systemDirectory() + "\\cmd.exe", "cmd.exe /c mkdir " + quoted(path)};
}

bool Win32World::waitForPath(const std::string& path) {
  constexpr int kPolls = 1500;  // 30 s: a started cmd.exe takes well under 1
  for (int poll = 0; poll < kPolls && !exists(path); ++poll) {
    Sleep(20);
  }
  // Asked once more, because the path may have appeared during the last sleep.
  return exists(path);
}

}  // namespace

// The one function here that is visible outside; each call builds a new world with its own scratch
// key and directory, and throws if either cannot be made.
std::unique_ptr<World> makeWorld() { return std::make_unique<Win32World>(); }

}  // namespace contract
