// The real program, for the benchmark, with the time it spends producing
// its report measured: every call of the report's own areas (the new file,
// its writes, error texts, text conversion, the header's facts; not the
// frame's reads for its title nor the cleanup's conversion) and the reads
// of what remains (the service manager opened only to connect, and
// every service and registry call after it) are timed. The install
// directory's cleanup is timed between the report's two lines around it.
// Writes "<report ms> <report calls> <cleanup ms> <run ms> <new-file ms>
// <facts ms> <remains ms>" to the file named by BENCH_TIMING; everything
// else is the real platform.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/uninstall_app.h"
#include "platform/win32/win32_platform.h"
#include "run_on_windows.h"

CUninstallApp theApp;

namespace {

double NowMs() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f{};
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return 1000.0 * static_cast<double>(now.QuadPart) /
         static_cast<double>(frequency.QuadPart);
}

// What the report's time went to.
enum Part { kNewFile, kFacts, kRemains, kParts };

struct Timing {
  double reportMs = 0;
  unsigned reportCalls = 0;
  double partMs[kParts] = {};
  bool started = false;  // the report has begun
  bool remains = false;  // the reads of what remains have begun
  double installLineEnd = 0;
  double cleanupLineStart = 0;

  // Times one call that belongs to the report.
  template <typename F>
  auto timed(Part part, F&& call) {
    const double start = NowMs();
    auto result = call();
    const double ms = NowMs() - start;
    reportMs += ms;
    partMs[part] += ms;
    ++reportCalls;
    return result;
  }
  // Times the call only once the report has begun.
  template <typename F>
  auto whenStarted(Part part, F&& call) {
    return started ? timed(part, call) : call();
  }
  // Times the call only once the remains reads have begun.
  template <typename F>
  auto whenRemains(F&& call) {
    return remains ? timed(kRemains, call) : call();
  }
};

class TimedNewFiles final : public platform::NewFiles {
 public:
  explicit TimedNewFiles(Timing& timing) : t_(timing) {}
  platform::Error getTempPath(std::u16string& path) override {
    return t_.timed(kNewFile, [&] { return real_.getTempPath(path); });
  }
  platform::Error createFile(const char16_t* path, std::uint32_t access,
                             std::uint32_t share, std::uint32_t disposition,
                             std::uint32_t flags,
                             platform::FileHandle& file) override {
    return t_.timed(kNewFile, [&] {
      return real_.createFile(path, access, share, disposition, flags, file);
    });
  }
  platform::Error writeFile(platform::FileHandle file, const void* data,
                            std::uint32_t size,
                            std::uint32_t& written) override {
    const std::string_view text(static_cast<const char*>(data), size);
    const bool cleanupLine = text.starts_with("Install directory cleanup:");
    const bool installLine = text.starts_with("Install directory: ");
    if (cleanupLine) {
      t_.cleanupLineStart = NowMs();
    }
    const platform::Error error = t_.timed(
        kNewFile, [&] { return real_.writeFile(file, data, size, written); });
    if (installLine) {
      t_.installLineEnd = NowMs();
    }
    return error;
  }
  platform::Error getFileType(platform::FileHandle file,
                              std::uint32_t& type) override {
    return t_.timed(kNewFile, [&] { return real_.getFileType(file, type); });
  }
  platform::Error closeHandle(platform::FileHandle file) override {
    return t_.timed(kNewFile, [&] { return real_.closeHandle(file); });
  }

 private:
  Timing& t_;
  platform::win32::Win32NewFiles real_;
};

class TimedSystemInfo final : public platform::SystemInfo {
 public:
  explicit TimedSystemInfo(Timing& timing) : t_(timing) {}
  platform::LocalTime getLocalTime() override {
    t_.started = true;  // the report's first call
    return t_.timed(kFacts, [&] { return real_.getLocalTime(); });
  }
  platform::Error getComputerName(std::u16string& name) override {
    return t_.timed(kFacts, [&] { return real_.getComputerName(name); });
  }
  platform::LocalTime getSystemTime() override {
    return t_.timed(kFacts, [&] { return real_.getSystemTime(); });
  }
  platform::Error rtlGetVersion(platform::OsVersion& version) override {
    return t_.timed(kFacts, [&] { return real_.rtlGetVersion(version); });
  }
  platform::Error isWow64Process(bool& wow64) override {
    return t_.timed(kFacts, [&] { return real_.isWow64Process(wow64); });
  }
  platform::Error getTokenElevation(bool& elevated) override {
    return t_.timed(kFacts, [&] { return real_.getTokenElevation(elevated); });
  }
  platform::Error getTokenUser(std::u16string& sid) override {
    return t_.timed(kFacts, [&] { return real_.getTokenUser(sid); });
  }
  // The usage check reads it before the report starts.
  std::u16string getCommandLine() override {
    return t_.whenStarted(kFacts, [&] { return real_.getCommandLine(); });
  }
  platform::Error getUserName(std::u16string& name) override {
    return t_.timed(kFacts, [&] { return real_.getUserName(name); });
  }
  std::uint32_t getCurrentProcessId() override {
    return t_.timed(kFacts, [&] { return real_.getCurrentProcessId(); });
  }
  // Asked by a refused deletion, not by the report: not timed.
  platform::Error processIdToSessionId(std::uint32_t processId,
                                       std::uint32_t& sessionId) override {
    return real_.processIdToSessionId(processId, sessionId);
  }
  // The frame reads it for its title before the report starts.
  platform::Error getModuleFileName(std::u16string& path) override {
    return t_.whenStarted(kFacts,
                          [&] { return real_.getModuleFileName(path); });
  }
  platform::Error formatMessage(std::uint32_t flags, std::uint32_t id,
                                std::u16string& text) override {
    return t_.timed(kFacts,
                    [&] { return real_.formatMessage(flags, id, text); });
  }
  // The cleanup's own conversion, the one that refuses undefined bytes, is
  // the cleanup's time, not the report's.
  platform::Error multiByteToWideChar(std::uint32_t codePage,
                                      std::uint32_t flags,
                                      std::string_view text,
                                      std::u16string& wide) override {
    const auto call = [&] {
      return real_.multiByteToWideChar(codePage, flags, text, wide);
    };
    return (flags & platform::kMbErrInvalidChars) != 0 ? call()
                                                       : t_.timed(kFacts, call);
  }
  // The cleanup's, reading and comparing the system's folders: not timed.
  platform::Error expandEnvironmentStrings(const std::u16string& source,
                                           std::u16string& expanded) override {
    return real_.expandEnvironmentStrings(source, expanded);
  }
  int compareStringOrdinal(std::u16string_view string1,
                           std::u16string_view string2,
                           bool ignoreCase) override {
    return real_.compareStringOrdinal(string1, string2, ignoreCase);
  }
  // Only the frame's title.
  platform::Error wideCharToMultiByte(std::uint32_t codePage,
                                      std::u16string_view text,
                                      std::string& multiByte) override {
    return real_.wideCharToMultiByte(codePage, text, multiByte);
  }

 private:
  Timing& t_;
  platform::win32::Win32SystemInfo real_;
};

class TimedServices final : public platform::Services {
 public:
  explicit TimedServices(Timing& timing) : t_(timing) {}
  platform::Error openSCManager(std::uint32_t access,
                                platform::ScManagerHandle& manager) override {
    if (access == platform::kScManagerConnect) {
      t_.remains = true;  // only the remains reads open it so
    }
    return t_.whenRemains([&] { return real_.openSCManager(access, manager); });
  }
  platform::Error openService(platform::ScManagerHandle manager,
                              const char* name, std::uint32_t access,
                              platform::ServiceHandle& service) override {
    return t_.whenRemains(
        [&] { return real_.openService(manager, name, access, service); });
  }
  platform::Error queryServiceStatus(platform::ServiceHandle service,
                                     platform::ServiceStatus& status) override {
    return t_.whenRemains(
        [&] { return real_.queryServiceStatus(service, status); });
  }
  platform::Error controlService(platform::ServiceHandle service,
                                 std::uint32_t control,
                                 platform::ServiceStatus& status) override {
    return real_.controlService(service, control, status);
  }
  platform::Error deleteService(platform::ServiceHandle service) override {
    return real_.deleteService(service);
  }
  platform::Error enumDependentServices(
      platform::ServiceHandle service, std::uint32_t serviceState,
      std::vector<platform::DependentService>& dependents) override {
    return real_.enumDependentServices(service, serviceState, dependents);
  }
  platform::Error closeServiceHandle(
      platform::ScManagerHandle manager) override {
    return t_.whenRemains([&] { return real_.closeServiceHandle(manager); });
  }
  platform::Error closeServiceHandle(platform::ServiceHandle service) override {
    return t_.whenRemains([&] { return real_.closeServiceHandle(service); });
  }

 private:
  Timing& t_;
  platform::win32::Win32Services real_;
};

class TimedRegistry final : public platform::Registry {
 public:
  explicit TimedRegistry(Timing& timing) : t_(timing) {}
  platform::Error regOpenKeyEx(platform::KeyHandle root, const char* subKey,
                               std::uint32_t access,
                               platform::KeyHandle& key) override {
    return t_.whenRemains(
        [&] { return real_.regOpenKeyEx(root, subKey, access, key); });
  }
  platform::Error regQueryValueEx(platform::KeyHandle key, const char* name,
                                  std::uint32_t* type, std::uint8_t* data,
                                  std::uint32_t* size) override {
    return t_.whenRemains(
        [&] { return real_.regQueryValueEx(key, name, type, data, size); });
  }
  platform::Error regQueryValueExW(platform::KeyHandle key,
                                   const char16_t* name, std::uint32_t* type,
                                   std::uint8_t* data,
                                   std::uint32_t* size) override {
    return real_.regQueryValueExW(key, name, type, data, size);
  }
  platform::Error regDeleteKey(platform::KeyHandle key,
                               const char* subKey) override {
    return real_.regDeleteKey(key, subKey);
  }
  platform::Error regDeleteKeyEx(platform::KeyHandle key, const char* subKey,
                                 std::uint32_t view) override {
    return real_.regDeleteKeyEx(key, subKey, view);
  }
  platform::Error regDeleteValue(platform::KeyHandle key,
                                 const char* name) override {
    return real_.regDeleteValue(key, name);
  }
  platform::Error regEnumValue(platform::KeyHandle key, std::uint32_t index,
                               char* name, std::uint32_t* size) override {
    return real_.regEnumValue(key, index, name, size);
  }
  platform::Error regEnumKeyEx(platform::KeyHandle key, std::uint32_t index,
                               char* name, std::uint32_t* size) override {
    return real_.regEnumKeyEx(key, index, name, size);
  }
  platform::Error regCloseKey(platform::KeyHandle key) override {
    return t_.whenRemains([&] { return real_.regCloseKey(key); });
  }

 private:
  Timing& t_;
  platform::win32::Win32Registry real_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*commandLine*/, int /*show*/) {
  Timing timing;
  TimedNewFiles newFiles(timing);
  TimedSystemInfo systemInfo(timing);
  TimedServices services(timing);
  TimedRegistry registry(timing);
  const double start = NowMs();
  const int status = RunOnWindows(theApp, {.services = &services,
                                           .registry = &registry,
                                           .newFiles = &newFiles,
                                           .systemInfo = &systemInfo});
  const double runMs = NowMs() - start;
  const char* out = std::getenv("BENCH_TIMING");
  if (out != nullptr) {
    if (FILE* file = std::fopen(out, "w")) {
      (void)std::fprintf(file, "%.3f %u %.1f %.1f %.3f %.3f %.3f\n",
                         timing.reportMs, timing.reportCalls,
                         timing.cleanupLineStart - timing.installLineEnd, runMs,
                         timing.partMs[kNewFile], timing.partMs[kFacts],
                         timing.partMs[kRemains]);
      (void)std::fclose(file);
    }
  }
  return status;
}
