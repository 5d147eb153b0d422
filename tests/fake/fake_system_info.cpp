#include "fake/fake_system_info.h"

#include <algorithm>

namespace fake {
namespace {

constexpr std::uint32_t kFormatMessageAllocateBuffer = 0x100;

// Copies name with its terminator when the buffer holds both.
bool copyName(const std::u16string& name, char16_t* buffer,
              std::uint32_t size) {
  if (buffer == nullptr || size < name.size() + 1) {
    return false;
  }
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = u'\0';
  return true;
}

}  // namespace

FakeSystemInfo::FakeSystemInfo(Context& context) : context_(context) {
  const std::pair<platform::Error, const char16_t*> texts[] = {
      {2, u"The system cannot find the file specified."},
      {3, u"The system cannot find the path specified."},
      {5, u"Access is denied."},
      {6, u"The handle is invalid."},
      {32,
       u"The process cannot access the file because it is being used by "
       u"another process."},
      {80, u"The file exists."},
      {87, u"The parameter is incorrect."},
      {112, u"There is not enough space on the disk."},
      {145, u"The directory is not empty."},
      {234, u"More data is available."},
      {259, u"No more data is available."},
      {1052, u"The requested control is not valid for this service."},
      {1060, u"The specified service does not exist as an installed service."},
      {1061, u"The service cannot accept control messages at this time."},
      {1062, u"The service has not been started."},
      {1072, u"The specified service has been marked for deletion."},
      {1460, u"This operation returned because the timeout period expired."},
      {1814, u"The specified resource name cannot be found in the image file."},
  };
  for (const auto& [error, text] : texts) {
    setErrorText(error, std::u16string(text) + u"\r\n");
  }
}

void FakeSystemInfo::setErrorText(platform::Error error, std::u16string text) {
  errorTexts_[error] = std::move(text);
}

platform::LocalTime FakeSystemInfo::getLocalTime() {
  Invocation call(context_, "GetLocalTime", {}, false);
  return localTime_;
}

platform::Error FakeSystemInfo::getComputerName(char16_t* buffer,
                                                std::uint32_t& size) {
  Invocation call(context_, "GetComputerNameW", {std::to_string(size)});
  return call.complete([&] {
    if (!copyName(computerName_, buffer, size)) {
      size = static_cast<std::uint32_t>(computerName_.size() + 1);
      return platform::kErrorBufferOverflow;
    }
    size = static_cast<std::uint32_t>(computerName_.size());
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSystemInfo::getUserName(char16_t* buffer,
                                            std::uint32_t& size) {
  Invocation call(context_, "GetUserNameW", {std::to_string(size)});
  return call.complete([&] {
    const auto needed = static_cast<std::uint32_t>(userName_.size() + 1);
    const bool copied = copyName(userName_, buffer, size);
    size = needed;
    return copied ? platform::kErrorSuccess
                  : platform::kErrorInsufficientBuffer;
  });
}

std::uint32_t FakeSystemInfo::getCurrentProcessId() {
  Invocation call(context_, "GetCurrentProcessId", {}, false);
  return processId_;
}

// Only the process itself is modelled: any other id fails as one of no
// process does.
platform::Error FakeSystemInfo::processIdToSessionId(std::uint32_t processId,
                                                     std::uint32_t& sessionId) {
  Invocation call(context_, "ProcessIdToSessionId",
                  {std::to_string(processId)});
  return call.complete([&] {
    if (processId != processId_) {
      return platform::kErrorInvalidParameter;
    }
    sessionId = context_.sessionId;
    return platform::kErrorSuccess;
  });
}

platform::Error FakeSystemInfo::getModuleFileName(char16_t* buffer,
                                                  std::uint32_t size,
                                                  std::uint32_t& length) {
  Invocation call(context_, "GetModuleFileNameW", {std::to_string(size)});
  length = 0;
  return call.complete([&] {
    if (copyName(modulePath_, buffer, size)) {
      length = static_cast<std::uint32_t>(modulePath_.size());
      return platform::kErrorSuccess;
    }
    if (buffer != nullptr && size > 0) {  // truncated, as Windows does
      std::copy_n(modulePath_.begin(), size - 1, buffer);
      buffer[size - 1] = u'\0';
      length = size;
    }
    return platform::kErrorInsufficientBuffer;
  });
}

std::uint32_t FakeSystemInfo::formatMessage(std::uint32_t flags,
                                            std::uint32_t messageId,
                                            char16_t* buffer,
                                            std::uint32_t size) {
  Invocation call(
      context_, "FormatMessageW",
      {hex(flags), std::to_string(messageId), std::to_string(size)});
  if (call.fault() != 0) {
    call.finish(call.fault());
    return 0;
  }
  if ((flags & platform::kFormatMessageFromSystem) == 0 ||
      (flags & kFormatMessageAllocateBuffer) != 0) {
    call.finish(platform::kErrorInvalidParameter);  // not modelled
    return 0;
  }
  const auto found = errorTexts_.find(messageId);
  if (found == errorTexts_.end()) {
    call.finish(platform::kErrorMrMidNotFound);
    return 0;
  }
  const std::u16string& text = found->second;
  // Inserts with no arguments to fill them are refused.
  if ((flags & platform::kFormatMessageIgnoreInserts) == 0 &&
      text.find(u'%') != std::u16string::npos) {
    call.finish(platform::kErrorInvalidParameter);
    return 0;
  }
  if (!copyName(text, buffer, size)) {
    call.finish(platform::kErrorInsufficientBuffer);
    return 0;
  }
  call.finish(platform::kErrorSuccess);
  return static_cast<std::uint32_t>(text.size());
}

std::uint32_t FakeSystemInfo::multiByteToWideChar(std::uint32_t codePage,
                                                  const char* text,
                                                  std::uint32_t length,
                                                  char16_t* buffer,
                                                  std::uint32_t size) {
  Invocation call(
      context_, "MultiByteToWideChar",
      {std::to_string(codePage), std::to_string(length), std::to_string(size)});
  if (call.fault() != 0) {
    call.finish(call.fault());
    return 0;
  }
  if (codePage != platform::kCpAcp || text == nullptr || length == 0) {
    call.finish(platform::kErrorInvalidParameter);
    return 0;
  }
  if (size == 0) {
    call.finish(platform::kErrorSuccess);
    return length;
  }
  if (buffer == nullptr || size < length) {
    call.finish(platform::kErrorInsufficientBuffer);
    return 0;
  }
  for (std::uint32_t i = 0; i < length; ++i) {
    buffer[i] = static_cast<unsigned char>(text[i]);  // Latin-1
  }
  call.finish(platform::kErrorSuccess);
  return length;
}

}  // namespace fake
