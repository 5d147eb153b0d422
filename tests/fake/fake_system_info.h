// The facts a fake machine reports about itself, each settable by tests and
// given whole whatever their length: local time, computer and account
// names, process id, the executable's path (up to the system's limit), the
// environment's variables, the system's texts for error numbers (ending in
// CR LF, as the system's do); text converted between UTF-16 and the ANSI
// code page (Windows-1252) or UTF-8; and texts compared unit by unit,
// without regard to case through the file system's case table
// (wide_text.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "fake/context.h"
#include "platform/system_info.h"

namespace fake {

class FakeSystemInfo final : public platform::SystemInfo {
 public:
  explicit FakeSystemInfo(Context& context);

  platform::LocalTime getLocalTime() override;
  platform::LocalTime getSystemTime() override;
  platform::Error rtlGetVersion(platform::OsVersion& version) override;
  platform::Error isWow64Process(bool& wow64) override;
  platform::Error getTokenElevation(bool& elevated) override;
  platform::Error getTokenUser(std::u16string& sid) override;
  std::u16string getCommandLine() override;
  platform::Error getComputerName(std::u16string& name) override;
  platform::Error getUserName(std::u16string& name) override;
  std::uint32_t getCurrentProcessId() override;
  platform::Error processIdToSessionId(std::uint32_t processId,
                                       std::uint32_t& sessionId) override;
  platform::Error getModuleFileName(std::u16string& path) override;
  platform::Error expandEnvironmentStrings(const std::u16string& source,
                                           std::u16string& expanded) override;
  int compareStringOrdinal(std::u16string_view string1,
                           std::u16string_view string2,
                           bool ignoreCase) override;
  platform::Error formatMessage(std::uint32_t flags, std::uint32_t messageId,
                                std::u16string& text) override;
  platform::Error multiByteToWideChar(std::uint32_t codePage,
                                      std::uint32_t flags,
                                      std::string_view text,
                                      std::u16string& wide) override;
  platform::Error wideCharToMultiByte(std::uint32_t codePage,
                                      std::u16string_view text,
                                      std::string& multiByte) override;

  // Set-up.
  void setLocalTime(const platform::LocalTime& time) { localTime_ = time; }
  void setSystemTime(const platform::LocalTime& time) { systemTime_ = time; }
  void setVersion(platform::OsVersion version) {
    version_ = std::move(version);
  }
  // 64-bit Windows (the default) or 32-bit; the registry follows it.
  void setWow64(bool wow64) { context_.windows64 = wow64; }
  void setElevated(bool elevated) { elevated_ = elevated; }
  // The account the program runs as: by default the system's.
  void setTokenUser(std::u16string sid) { tokenUser_ = std::move(sid); }
  void setCommandLine(std::u16string line) { commandLine_ = std::move(line); }
  void setComputerName(std::u16string name) { computerName_ = std::move(name); }
  void setUserName(std::u16string name) { userName_ = std::move(name); }
  void setProcessId(std::uint32_t id) { processId_ = id; }
  // The session the process runs in: 0 is the services' own.
  void setSessionId(std::uint32_t id) { context_.sessionId = id; }
  void setModuleFileName(std::u16string path) { modulePath_ = std::move(path); }
  // A variable of the process's environment (its name without regard to
  // case), or none.
  void setEnvironmentVariable(std::u16string name,
                              std::optional<std::u16string> value);
  // The whole text as FormatMessageW gives it; no entry means no text.
  void setErrorText(platform::Error error, std::u16string text);
  void removeErrorText(platform::Error error) { errorTexts_.erase(error); }

 private:
  Context& context_;
  platform::LocalTime localTime_{2024, 5, 5, 17, 14, 3, 9, 250};
  // Two hours behind the local time, as in central Europe in summer.
  platform::LocalTime systemTime_{2024, 5, 5, 17, 12, 3, 9, 250};
  platform::OsVersion version_{10, 0, 19045, u""};
  bool elevated_ = true;
  std::u16string tokenUser_ = u"S-1-5-18";
  std::u16string commandLine_ = u"\"C:\\Deploy\\UninstallAgent.exe\"";
  std::u16string computerName_ = u"WORKSTATION7";
  std::u16string userName_ = u"SYSTEM";
  std::uint32_t processId_ = 4242;
  std::u16string modulePath_ = u"C:\\Deploy\\UninstallAgent.exe";
  std::map<platform::Error, std::u16string> errorTexts_;
  // By upper-case name: the name as set and the value. Those of the local
  // system account's process on 64-bit Windows.
  std::map<std::u16string, std::pair<std::u16string, std::u16string>>
      environment_;
};

}  // namespace fake
