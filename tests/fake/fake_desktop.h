// The desktop of a fake machine: top-level windows found by title, the
// thread's message queue, dialog templates (the program's own one by
// default), message boxes, resources, painting and the process's window
// station (interactive, WSF_VISIBLE, by default), all recorded in the call
// log. A new top-level dialog is placed as Windows places it: where its
// template says, pushed inside the work area.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "fake/context.h"
#include "fake/message_queue.h"
#include "platform/desktop.h"

namespace platform {
// How test failures show a rectangle.
inline void PrintTo(const Rect& rect, std::ostream* out) {
  *out << "{" << rect.left << ", " << rect.top << ", " << rect.right << ", "
       << rect.bottom << "}";
}
}  // namespace platform

namespace fake {

inline constexpr std::uint16_t kDialogTemplate = 102;
inline constexpr int kDialogTextControl = 1006;
inline constexpr platform::Error kErrorInvalidWindowHandle = 1400;
inline constexpr platform::Error kErrorResourceNameNotFound = 1814;
// A thread that has taken no message for longer than this is hung: a send
// with SMTO_ABORTIFHUNG gives up at once.
inline constexpr std::uint64_t kHungAppTimeoutMs = 5000;
// The handle GetProcessWindowStation gives: the same on every call.
inline constexpr platform::WindowStationHandle kProcessWindowStation{0x7C};
// The dialog base units of the templates' font (8-point MS Sans Serif):
// a dialog unit is a quarter of the width and an eighth of the height.
inline constexpr int kBaseUnitX = 6;
inline constexpr int kBaseUnitY = 13;

// A dialog template: position and size in dialog units, its style and the
// identifiers of the controls it creates.
struct DialogTemplate {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  std::uint32_t style = 0;
  std::vector<int> controlIds;
};

// The program's progress dialog template.
inline const DialogTemplate kProgressDialogTemplate{
    0, 0, 185, 49, 0x900000C0u, {kDialogTextControl}};

struct MessageBoxRecord {
  platform::WindowHandle owner;
  std::string text;
  std::string caption;
  std::uint32_t type = 0;
  std::size_t openHandles = 0;  // on the whole machine, when it was shown
  bool ownerEnabled = true;     // the owner's state while it was shown
  // Whether anyone could see and answer it: not in session 0, nor in a
  // window station without WSF_VISIBLE, where it would wait for ever.
  bool answerable = true;
};

class FakeDesktop final : public platform::Desktop {
 public:
  explicit FakeDesktop(Context& context) : context_(context) {}

  platform::WindowHandle findWindow(const char* title) override;
  platform::Error sendMessageTimeout(
      platform::WindowHandle window, std::uint32_t message,
      std::uintptr_t wParam, std::intptr_t lParam,
      std::uint32_t timeoutMilliseconds) override;
  std::intptr_t sendMessage(platform::WindowHandle window,
                            std::uint32_t message, std::uintptr_t wParam,
                            std::intptr_t lParam) override;
  platform::Error postMessage(platform::WindowHandle window,
                              std::uint32_t message, std::uintptr_t wParam,
                              std::intptr_t lParam) override;
  void postQuitMessage(int exitCode) override;
  bool getMessage(platform::Message& message) override;
  void dispatchDialogMessage(platform::WindowHandle dialog,
                             const platform::Message& message) override;
  platform::Error createDialog(std::uint16_t templateId,
                               platform::WindowHandle parent,
                               platform::DialogProcedure& procedure,
                               platform::WindowHandle& dialog) override;
  platform::Error readDialogTemplate(
      std::uint16_t templateId,
      platform::DialogTemplateHeader& header) override;
  platform::Error destroyWindow(platform::WindowHandle window) override;
  platform::Error hideWindow(platform::WindowHandle window) override;
  platform::Error updateWindow(platform::WindowHandle window) override;
  platform::WindowHandle getDlgItem(platform::WindowHandle dialog,
                                    int controlId) override;
  platform::Error setWindowText(platform::WindowHandle window,
                                const char* text) override;
  platform::Rect getWindowRect(platform::WindowHandle window) override;
  platform::Rect getClientRect(platform::WindowHandle window) override;
  platform::Error moveWindow(platform::WindowHandle window, int x,
                             int y) override;
  platform::Rect getWorkArea() override;
  bool isIconic(platform::WindowHandle window) override;
  int getSystemMetrics(int index) override;
  int messageBox(platform::WindowHandle owner, const char* text,
                 const char* caption, std::uint32_t type) override;
  std::string loadString(std::uint16_t id) override;
  std::u16string loadStringW(std::uint16_t id) override;
  platform::IconHandle loadIcon(std::uint16_t id) override;
  platform::Error getProcessWindowStation(
      platform::WindowStationHandle& station) override;
  platform::Error getUserObjectInformation(
      platform::WindowStationHandle station, int index,
      platform::UserObjectFlags& flags) override;
  platform::DeviceContext beginPaint(platform::WindowHandle window) override;
  void endPaint(platform::WindowHandle window) override;
  void drawIcon(platform::DeviceContext dc, int x, int y,
                platform::IconHandle icon) override;

  // Set-up. A window that does not answer close requests is hung from now
  // on: they time out, and the wait passes in virtual time.
  platform::WindowHandle addWindow(std::string title, bool answersClose = true);
  void setDialogTemplate(std::uint16_t id, DialogTemplate dialogTemplate) {
    templates_[id] = std::move(dialogTemplate);
  }
  void setIconic(platform::WindowHandle window, bool iconic);
  void setWorkArea(platform::Rect area) { workArea_ = area; }
  // Text of the ANSI code page, as loadString gives it; loadStringW gives
  // its UTF-16 form.
  void setString(std::uint16_t id, std::string text) {
    strings_[id] = std::move(text);
  }
  platform::IconHandle addIcon(std::uint16_t id);
  void setMessageBoxAnswer(int answer) { messageBoxAnswer_ = answer; }
  // The dwFlags of the process's window station: 0 for one whose windows
  // no one sees, as a service's.
  void setWindowStationFlags(std::uint32_t flags) {
    windowStationFlags_ = flags;
  }

  // Inspection.
  bool windowExists(platform::WindowHandle window) const {
    return windows_.count(window.value) != 0;
  }
  std::string windowText(platform::WindowHandle window) const;
  platform::Rect windowRect(platform::WindowHandle window) const;
  bool isVisible(platform::WindowHandle window) const;
  bool isEnabled(platform::WindowHandle window) const;
  // The icon WM_SETICON gave the window for ICON_SMALL or ICON_BIG.
  std::intptr_t icon(platform::WindowHandle window, std::uintptr_t which) const;
  // The dialogs now open, oldest first.
  std::vector<platform::WindowHandle> dialogs() const;
  const std::vector<MessageBoxRecord>& messageBoxes() const {
    return messageBoxes_;
  }
  bool blockedOnEmptyQueue() const { return queue_.blockedOnEmpty(); }
  bool quitQueued() const { return queue_.quitQueued(); }
  std::optional<int> quitExitCode() const { return queue_.quitExitCode(); }
  const std::deque<platform::Message>& queuedMessages() const {
    return queue_.pending();
  }

 private:
  struct Window {
    std::string text;
    bool answersClose = true;
    std::uintptr_t owner = 0;   // a dialog's owner window
    std::uintptr_t parent = 0;  // a control's dialog
    int controlId = 0;
    platform::DialogProcedure* procedure = nullptr;  // set for dialogs
    platform::Rect rect;
    bool iconic = false;
    bool visible = true;
    bool enabled = true;
    std::uint64_t hungSince = 0;  // for a window that does not answer
    std::map<std::uintptr_t, std::intptr_t> icons;
  };

  Window* window(platform::WindowHandle handle);
  const Window* window(platform::WindowHandle handle) const;
  std::uintptr_t create(Window window);
  // Delivers to the window's dialog procedure, if it has one.
  std::intptr_t deliver(platform::WindowHandle window, std::uint32_t message,
                        std::uintptr_t wParam, std::intptr_t lParam);
  void removeWithChildren(std::uintptr_t handle);
  // Where Windows puts a new top-level dialog of this template and size.
  platform::Rect placeDialog(const DialogTemplate& dialogTemplate,
                             std::uintptr_t owner, int width, int height) const;

  Context& context_;
  std::map<std::uintptr_t, Window> windows_;  // in creation order
  std::uintptr_t nextWindow_ = 0x30000;
  std::uintptr_t nextDeviceContext_ = 0x50000;
  MessageQueue queue_;
  platform::Rect workArea_{0, 0, 1024, 738};
  std::map<std::uint16_t, DialogTemplate> templates_{
      {kDialogTemplate, kProgressDialogTemplate}};
  std::map<std::uint16_t, std::string> strings_;
  std::map<std::uint16_t, platform::IconHandle> icons_;
  int messageBoxAnswer_ = platform::kIdOk;
  std::uint32_t windowStationFlags_ = platform::kWsfVisible;
  std::vector<MessageBoxRecord> messageBoxes_;
};

}  // namespace fake
