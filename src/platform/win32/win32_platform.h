// The platform port on the real Windows API, one class per area and one
// file per class: each operation forwards to the function it is named after,
// with no logic of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::win32 {

// The manager and a service have separate handle types here, so the compiler catches a mix-up that
// the native SC_HANDLE, shared by both, would let through.
class Win32Services final : public Services {
 public:
  Error openSCManager(std::uint32_t access, ScManagerHandle& manager) override;
  Error openService(ScManagerHandle manager, const char* serviceName,
                    std::uint32_t access, ServiceHandle& service) override;
  // status is overwritten even when the call fails, so read the error before trusting its fields.
  Error queryServiceStatus(ServiceHandle service,
                           ServiceStatus& status) override;
  // Success means that the service accepted the control, not that it has reached the new state;
  // after a stop request, poll queryServiceStatus until it reports stopped.
  Error controlService(ServiceHandle service, std::uint32_t control,
                       ServiceStatus& status) override;
  Error deleteService(ServiceHandle service) override;
  // serviceState selects active dependents, inactive ones or both. The vector is replaced, not
  // added to, and is empty after a failure.
  Error enumDependentServices(
      ServiceHandle service, std::uint32_t serviceState,
      std::vector<DependentService>& dependents) override;
  // The overloads differ only in handle type and end in the same API function. Closing the manager
  // does not close services opened through it.
  Error closeServiceHandle(ScManagerHandle manager) override;
  Error closeServiceHandle(ServiceHandle service) override;
};

// Names are taken in the ANSI code page except in regQueryValueExW, which takes and returns wide
// text.
class Win32Registry final : public Registry {
 public:
  // key is overwritten whatever the outcome, so a handle already held in that variable must be
  // closed or saved first.
  Error regOpenKeyEx(KeyHandle root, const char* subKey, std::uint32_t access,
                     KeyHandle& key) override;
  // size counts bytes in both directions, and null data with a size asks how much room is needed.
  // The text abc stored with its terminator needs 4 bytes here and 8 through regQueryValueExW. A
  // stored string may lack its terminator, so rely on the size.
  Error regQueryValueEx(KeyHandle key, const char* valueName,
                        std::uint32_t* type, std::uint8_t* data,
                        std::uint32_t* size) override;
  Error regQueryValueExW(KeyHandle key, const char16_t* valueName,
                         std::uint32_t* type, std::uint8_t* data,
                         std::uint32_t* size) override;
  Error regDeleteKey(KeyHandle key, const char* subKey) override;
  // view takes KEY_WOW64_32KEY or KEY_WOW64_64KEY, which lets a program delete a key in the view
  // that is not its own; regDeleteKey has no such choice.
  Error regDeleteKeyEx(KeyHandle key, const char* subKey,
                       std::uint32_t view) override;
  Error regDeleteValue(KeyHandle key, const char* valueName) override;
  // Indexes start at 0 and ERROR_NO_MORE_ITEMS marks the end. Set nameSize back to the buffer's
  // capacity before each call, since the last one left a name's length in it. Deleting a key
  // shifts the later ones down, so a loop that deletes as it goes should not advance its index.
  Error regEnumKeyEx(KeyHandle key, std::uint32_t index, char* name,
                     std::uint32_t* nameSize) override;
  Error regEnumValue(KeyHandle key, std::uint32_t index, char* name,
                     std::uint32_t* nameSize) override;
  Error regCloseKey(KeyHandle key) override;
};

class Win32Files final : public Files {
 public:
  std::uint32_t getWindowsDirectory(char16_t* buffer,
                                    std::uint32_t size) override;
  HResult shGetKnownFolderPath(const KnownFolderId& folder, std::uint32_t flags,
                               std::u16string& path) override;
  Error getFullPathName(const std::u16string& path,
                        std::u16string& fullPath) override;
  Error getFileAttributes(const std::u16string& path,
                          std::uint32_t& attributes) override;
  Error ntCreateFile(EntryHandle root, const std::u16string& name,
                     std::uint32_t access, std::uint32_t shareMode,
                     std::uint32_t createDisposition,
                     std::uint32_t createOptions, EntryHandle& file) override;
  Error getFileInformationByHandleEx(EntryHandle file,
                                     FileAttributeTagInfo& info) override;
  Error getFileInformationByHandleEx(
      EntryHandle directory, std::uint32_t infoClass,
      std::vector<DirectoryInfo>& entries) override;
  Error setFileInformationByHandle(EntryHandle file,
                                   const FileDispositionInfo& info) override;
  Error getFinalPathNameByHandle(EntryHandle file,
                                 std::u16string& path) override;
  Error getSecurityInfo(EntryHandle file, std::uint32_t securityInfo,
                        SecurityInfo& info) override;
  Error closeHandle(EntryHandle file) override;
  Error moveFileEx(const std::u16string& existing, const char16_t* newName,
                   std::uint32_t flags) override;
};

class Win32Processes final : public Processes {
 public:
  std::uint32_t startupInfoSize() const override;
  Error createProcess(const CreateProcessRequest& request,
                      ProcessInformation& information) override;
  Error closeHandle(KernelHandle handle) override;
  Error createToolhelp32Snapshot(std::uint32_t flags, std::uint32_t processId,
                                 KernelHandle& snapshot) override;
  Error process32First(KernelHandle snapshot, ProcessEntry& entry) override;
  Error process32Next(KernelHandle snapshot, ProcessEntry& entry) override;
  Error openProcess(std::uint32_t access, bool inheritHandle,
                    std::uint32_t processId, KernelHandle& process) override;
  Error queryFullProcessImageName(KernelHandle process, std::uint32_t flags,
                                  std::u16string& path) override;
  Error resumeThread(KernelHandle thread) override;
  Error terminateProcess(KernelHandle process, std::uint32_t exitCode) override;
  Error waitForSingleObject(KernelHandle process, std::uint32_t milliseconds,
                            std::uint32_t& waitResult) override;
  Error getExitCodeProcess(KernelHandle process,
                           std::uint32_t& exitCode) override;
  Error getProcessTimes(KernelHandle process, ProcessTimes& times) override;
  Error createJobObject(KernelHandle& job) override;
  Error assignProcessToJobObject(KernelHandle job,
                                 KernelHandle process) override;
  Error queryInformationJobObject(KernelHandle job,
                                  std::uint32_t& activeProcesses) override;
};

// For a mutex with its own security, convert the descriptor, create the mutex, then free the
// descriptor; the mutex keeps its own copy of the security.
class Win32Synchronization final : public Synchronization {
 public:
  Error convertStringSecurityDescriptorToSecurityDescriptor(
      const char16_t* sddl, std::uint32_t revision,
      SecurityDescriptorHandle& descriptor) override;
  Error localFree(SecurityDescriptorHandle descriptor) override;
  // Treat kErrorAlreadyExists as a success with extra news: the handle is valid and has to be
  // closed.
  Error createMutexEx(const SecurityAttributes* attributes,
                      const char16_t* name, std::uint32_t flags,
                      std::uint32_t desiredAccess, MutexHandle& mutex) override;
  Error waitForSingleObject(MutexHandle mutex, std::uint32_t milliseconds,
                            std::uint32_t& waitResult) override;
  // Releasing gives up ownership and leaves the handle open; closeHandle closes the handle and
  // does not release.
  Error releaseMutex(MutexHandle mutex) override;
  Error closeHandle(MutexHandle mutex) override;
};

// The handle from registerEventSource is passed to each reportEvent and ends with
// deregisterEventSource.
class Win32EventLog final : public EventLog {
 public:
  Error registerEventSource(const char16_t* sourceName,
                            EventSourceHandle& source) override;
  // The strings fill the numbered inserts of the message that eventId selects, so their order
  // matters.
  Error reportEvent(EventSourceHandle source, std::uint16_t type,
                    std::uint16_t category, std::uint32_t eventId,
                    const std::vector<std::u16string>& strings) override;
  Error deregisterEventSource(EventSourceHandle source) override;
};

class Win32Clock final : public Clock {
 public:
  void sleep(std::uint32_t milliseconds) override;
  // A 32-bit count of milliseconds wraps after about 49.7 days. Measure by unsigned subtraction:
  // from 0xFFFFFFF0 to 0x00000010 gives 0x20, or 32 ms, across the wrap.
  std::uint32_t tickCount() override;
};

// Not final: a test build of the program replaces one of its operations.
class Win32Desktop : public Desktop {
 public:
  Win32Desktop();
  // Defined where PaintState is complete, because the unique_ptr member cannot delete a type that
  // is only declared.
  ~Win32Desktop() override;

  WindowHandle findWindow(const char* title) override;
  // Limits how long an unresponsive receiver can hold up the caller. Only an Error comes back, so
  // use sendMessage when the receiver's answer is needed.
  Error sendMessageTimeout(WindowHandle window, std::uint32_t message,
                           std::uintptr_t wParam, std::intptr_t lParam,
                           std::uint32_t timeoutMilliseconds) override;
  // SendMessage waits until the receiver has handled the message, without a time limit.
  std::intptr_t sendMessage(WindowHandle window, std::uint32_t message,
                            std::uintptr_t wParam,
                            std::intptr_t lParam) override;
  // Queues the message and returns without waiting, so success does not mean that it was handled,
  // and pointers in the parameters may outlive what they point to.
  Error postMessage(WindowHandle window, std::uint32_t message,
                    std::uintptr_t wParam, std::intptr_t lParam) override;
  void postQuitMessage(int exitCode) override;
  // GetMessage returns zero on WM_QUIT, which PostQuitMessage puts in the queue, so the two
  // together end a message loop.
  bool getMessage(Message& message) override;
  void dispatchDialogMessage(WindowHandle dialog,
                             const Message& message) override;
  Error createDialog(std::uint16_t templateId, WindowHandle parent,
                     DialogProcedure& procedure, WindowHandle& dialog) override;
  Error readDialogTemplate(std::uint16_t templateId,
                           DialogTemplateHeader& header) override;
  Error destroyWindow(WindowHandle window) override;
  Error hideWindow(WindowHandle window) override;
  Error updateWindow(WindowHandle window) override;
  WindowHandle getDlgItem(WindowHandle dialog, int controlId) override;
  Error setWindowText(WindowHandle window, const char* text) override;
  Rect getWindowRect(WindowHandle window) override;
  Rect getClientRect(WindowHandle window) override;
  Error moveWindow(WindowHandle window, int x, int y) override;
  Rect getWorkArea() override;
  bool isIconic(WindowHandle window) override;
  int getSystemMetrics(int index) override;
  int messageBox(WindowHandle owner, const char* text, const char* caption,
                 std::uint32_t type) override;
  std::string loadString(std::uint16_t id) override;
  std::u16string loadStringW(std::uint16_t id) override;
  IconHandle loadIcon(std::uint16_t id) override;
  Error getProcessWindowStation(WindowStationHandle& station) override;
  Error getUserObjectInformation(WindowStationHandle station, int index,
                                 UserObjectFlags& flags) override;
  // Pair each call with endPaint on the same window, and use the device context only between the
  // two.
  DeviceContext beginPaint(WindowHandle window) override;
  void endPaint(WindowHandle window) override;
  void drawIcon(DeviceContext dc, int x, int y, IconHandle icon) override;

 private:
  // Declared here and defined elsewhere, which keeps the native painting types out of this header.
  // Holding it by unique_ptr also makes the class impossible to copy.
  struct PaintState;
  std::unique_ptr<PaintState> paint_;
};

class Win32NewFiles final : public NewFiles {
 public:
  Error getTempPath(std::u16string& path) override;
  Error createFile(const char16_t* path, std::uint32_t desiredAccess,
                   std::uint32_t shareMode, std::uint32_t creationDisposition,
                   std::uint32_t flagsAndAttributes, FileHandle& file) override;
  Error writeFile(FileHandle file, const void* data, std::uint32_t size,
                  std::uint32_t& written) override;
  Error getFileType(FileHandle file, std::uint32_t& type) override;
  Error closeHandle(FileHandle file) override;
};

class Win32SystemInfo final : public SystemInfo {
 public:
  LocalTime getLocalTime() override;
  LocalTime getSystemTime() override;
  Error rtlGetVersion(OsVersion& version) override;
  Error isWow64Process(bool& wow64) override;
  Error getTokenElevation(bool& elevated) override;
  Error getTokenUser(std::u16string& sid) override;
  std::u16string getCommandLine() override;
  Error getComputerName(std::u16string& name) override;
  Error getUserName(std::u16string& name) override;
  std::uint32_t getCurrentProcessId() override;
  Error processIdToSessionId(std::uint32_t processId,
                             std::uint32_t& sessionId) override;
  Error getModuleFileName(std::u16string& path) override;
  Error expandEnvironmentStrings(const std::u16string& source,
                                 std::u16string& expanded) override;
  int compareStringOrdinal(std::u16string_view string1,
                           std::u16string_view string2,
                           bool ignoreCase) override;
  Error formatMessage(std::uint32_t flags, std::uint32_t messageId,
                      std::u16string& text) override;
  Error multiByteToWideChar(std::uint32_t codePage, std::uint32_t flags,
                            std::string_view text,
                            std::u16string& wide) override;
  Error wideCharToMultiByte(std::uint32_t codePage, std::u16string_view text,
                            std::string& multiByte) override;
};

// WideCharToMultiByte as Win32SystemInfo::wideCharToMultiByte calls it, for
// the desktop's strings too.
Error WideToMultiByte(std::uint32_t codePage, std::u16string_view text,
                      std::string& multiByte);

// The setup library's entry, imported by ordinal at load time, so the
// program does not start without the library. Its file is linked into the
// program alone: the tests of this layer run without the library.
class Win32SetupLibrary final : public SetupLibrary {
 public:
  // The entry returns an int that is dropped here, so callers learn nothing of its outcome.
  void callEntry101() override;
};

}  // namespace platform::win32
