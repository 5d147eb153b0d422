// The facts a fake machine reports about itself, each settable by tests:
// local time, computer and account names, process id and session (1, a
// logged-on user's, by default), the executable's path, the system's texts for
// error numbers (ending in CR LF, as the system's do) and the ANSI code page,
// modelled as Latin-1.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "fake/context.h"
#include "platform/system_info.h"

namespace fake {

class FakeSystemInfo final : public platform::SystemInfo {
 public:
  explicit FakeSystemInfo(Context& context);

  platform::LocalTime getLocalTime() override;
  platform::Error getComputerName(char16_t* buffer,
                                  std::uint32_t& size) override;
  platform::Error getUserName(char16_t* buffer, std::uint32_t& size) override;
  std::uint32_t getCurrentProcessId() override;
  platform::Error processIdToSessionId(std::uint32_t processId,
                                       std::uint32_t& sessionId) override;
  platform::Error getModuleFileName(char16_t* buffer, std::uint32_t size,
                                    std::uint32_t& length) override;
  std::uint32_t formatMessage(std::uint32_t flags, std::uint32_t messageId,
                              char16_t* buffer, std::uint32_t size) override;
  std::uint32_t multiByteToWideChar(std::uint32_t codePage, const char* text,
                                    std::uint32_t length, char16_t* buffer,
                                    std::uint32_t size) override;

  // Set-up.
  void setLocalTime(const platform::LocalTime& time) { localTime_ = time; }
  void setComputerName(std::u16string name) { computerName_ = std::move(name); }
  void setUserName(std::u16string name) { userName_ = std::move(name); }
  void setProcessId(std::uint32_t id) { processId_ = id; }
  // The session the process runs in: 0 is the services' own.
  void setSessionId(std::uint32_t id) { context_.sessionId = id; }
  void setModuleFileName(std::u16string path) { modulePath_ = std::move(path); }
  // The whole text as FormatMessageW gives it; no entry means no text.
  void setErrorText(platform::Error error, std::u16string text);
  void removeErrorText(platform::Error error) { errorTexts_.erase(error); }

 private:
  Context& context_;
  platform::LocalTime localTime_{2024, 5, 5, 17, 14, 3, 9, 250};
  std::u16string computerName_ = u"WORKSTATION7";
  std::u16string userName_ = u"SYSTEM";
  std::uint32_t processId_ = 4242;
  std::u16string modulePath_ = u"C:\\Deploy\\UninstallAgent.exe";
  std::map<platform::Error, std::u16string> errorTexts_;
};

}  // namespace fake
