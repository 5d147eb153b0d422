/*
 * Simulates a window system in memory: windows are map entries keyed by handle value, and dialog
 * templates, strings and icons are looked up by id. The platform calls log themselves through an
 * Invocation, and those that return an error do their work inside complete(), so an injected fault
 * leaves the windows as they were. Messages reach a dialog procedure through deliver(), either
 * straight from a send or by way of postMessage, getMessage and dispatchDialogMessage. The methods
 * from addWindow on are for tests: they set or read the same state and log nothing.
 */
#include "fake/fake_desktop.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "fake/code_page.h"
#include "fake/text.h"

namespace fake {
namespace {

// Shared by the send, post and dispatch calls so that a message reads the same in the log
// whichever way it travels; lParam is written as a signed decimal, the rest in hex.
std::vector<std::string> messageArgs(platform::WindowHandle window,
                                     std::uint32_t message,
                                     std::uintptr_t wParam,
                                     std::intptr_t lParam) {
  return {hex(window.value), hex(message), hex(wParam), std::to_string(lParam)};
}

// MulDiv: value * numerator / denominator, rounded half away from zero.
int mulDiv(int value, int numerator, int denominator) {
  // The product is taken in 64 bits so that it cannot overflow. Half the denominator then pushes
  // it away from zero before the truncating division: 7 * 6 / 4 gives (42 + 2) / 4 = 11, and -7 *
  // 6 / 4 gives (-42 - 2) / 4 = -11. This holds for a positive denominator; the callers here pass
  // 4 and 8.
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>((product >= 0 ? product + half : product - half) /
                          denominator);
}

}  // namespace

// Null means that the handle names no window, which the callers turn into an error or a neutral
// value. The pointer leads into the map, so it must not be used once the window may have been
// removed, for instance after a dialog procedure has run.
FakeDesktop::Window* FakeDesktop::window(platform::WindowHandle handle) {
  const auto found = windows_.find(handle.value);
  return found == windows_.end() ? nullptr : &found->second;
}

const FakeDesktop::Window* FakeDesktop::window(
    platform::WindowHandle handle) const {
  const auto found = windows_.find(handle.value);
  return found == windows_.end() ? nullptr : &found->second;
}

// Each handle is 2 above the one before, so the map's key order is also the order of creation.
// findWindow depends on this when it walks the map backwards to meet the newest window first.
std::uintptr_t FakeDesktop::create(Window window) {
  nextWindow_ += 2;
  windows_[nextWindow_] = std::move(window);
  return nextWindow_;
}

// Runs the procedure at once, on the caller's stack, and gives 0 when the window is gone or has no
// procedure. The procedure's address is copied out before the call, so the entry is not touched
// again if the procedure destroys its own window.
std::intptr_t FakeDesktop::deliver(platform::WindowHandle handle,
                                   std::uint32_t message, std::uintptr_t wParam,
                                   std::intptr_t lParam) {
  const Window* target = window(handle);
  platform::DialogProcedure* procedure =
      target == nullptr ? nullptr : target->procedure;
  return procedure == nullptr
             ? 0
             : procedure->onDialogMessage(handle, message, wParam, lParam);
}

// Only direct children, matched by parent, go with the window; a dialog that merely has it as
// owner stays. The loop continues from the iterator that erase returns, since the erased one is no
// longer valid.
void FakeDesktop::removeWithChildren(std::uintptr_t handle) {
  for (auto it = windows_.begin(); it != windows_.end();) {
    it = it->second.parent == handle ? windows_.erase(it) : std::next(it);
  }
  windows_.erase(handle);
}

platform::WindowHandle FakeDesktop::findWindow(const char* title) {
  Invocation call(context_, "FindWindowA", {text(title)});
  // A null title is logged like the others but matches nothing, and the null handle it gives looks
  // the same to the caller as a fault. Only the logged result tells them apart.
  if (call.fault() != 0 || title == nullptr) {
    call.finish(call.fault());
    return {};
  }
  // The newest window is on top of the z-order, where the search starts.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    // Controls are skipped because they carry their dialog's handle as parent; a dialog itself has
    // parent 0 and can be found.
    if (it->second.parent == 0 && equalsIgnoringCase(it->second.text, title)) {
      return {it->first};
    }
  }
  return {};
}

platform::Error FakeDesktop::sendMessageTimeout(
    platform::WindowHandle handle, std::uint32_t message, std::uintptr_t wParam,
    std::intptr_t lParam, std::uint32_t timeoutMilliseconds) {
  std::vector<std::string> args = messageArgs(handle, message, wParam, lParam);
  args.push_back(std::to_string(timeoutMilliseconds));
  Invocation call(context_, "SendMessageTimeoutA", std::move(args));
  return call.complete([&] {
    const Window* target = window(handle);
    if (target == nullptr) {
      return kErrorInvalidWindowHandle;
    }
    // A window with a procedure is taken to respond, whatever its answersClose says. The
    // procedure's return value is dropped: success here means that the message was delivered, not
    // that it was acted on.
    if (target->procedure != nullptr) {
      deliver(handle, message, wParam, lParam);
      return platform::kErrorSuccess;
    }
    if (!target->answersClose) {
      // A window hung for long enough is given up on at once.
      if (context_.now - target->hungSince <= kHungAppTimeoutMs) {
        context_.now += timeoutMilliseconds;
      }
      return platform::kErrorTimeout;
    }
    // For a window without a procedure the close command is the one message with an effect: the
    // window vanishes, so a later findWindow no longer meets it. Other messages succeed and change
    // nothing.
    if (message == platform::kWmSysCommand && wParam == platform::kScClose) {
      removeWithChildren(handle.value);
    }
    return platform::kErrorSuccess;
  });
}

std::intptr_t FakeDesktop::sendMessage(platform::WindowHandle handle,
                                       std::uint32_t message,
                                       std::uintptr_t wParam,
                                       std::intptr_t lParam) {
  Invocation call(context_, "SendMessageA",
                  messageArgs(handle, message, wParam, lParam), false);
  Window* target = window(handle);
  if (target == nullptr) {
    // The caller gets 0, which a procedure may also return, so the error shows only in the log.
    call.finish(kErrorInvalidWindowHandle);
    return 0;
  }
  // Icons are kept by the fake and the message is not passed to the procedure. The slot starts at
  // 0, so the first icon set for a given wParam returns 0 and the next one returns the handle it
  // replaces.
  if (message == platform::kWmSetIcon) {
    std::intptr_t& slot = target->icons[wParam];
    return std::exchange(slot, lParam);
  }
  return deliver(handle, message, wParam, lParam);
}

platform::Error FakeDesktop::postMessage(platform::WindowHandle handle,
                                         std::uint32_t message,
                                         std::uintptr_t wParam,
                                         std::intptr_t lParam) {
  Invocation call(context_, "PostMessageA",
                  messageArgs(handle, message, wParam, lParam));
  return call.complete([&] {
    // A zero handle is accepted and queues a message that belongs to no window; on dispatch,
    // deliver finds no target and does nothing. The handle is checked only here, so a window
    // destroyed while its message waits is likewise passed over later.
    if (handle.value != 0 && window(handle) == nullptr) {
      return kErrorInvalidWindowHandle;
    }
    queue_.post({handle, message, wParam, lParam});
    return platform::kErrorSuccess;
  });
}

void FakeDesktop::postQuitMessage(int exitCode) {
  Invocation call(context_, "PostQuitMessage", {std::to_string(exitCode)},
                  false);
  queue_.postQuit(exitCode);
}

bool FakeDesktop::getMessage(platform::Message& message) {
  // The message is taken before the call is logged, unlike in the other methods, because the log
  // entry shows what was received.
  const bool more = queue_.take(message);
  Invocation call(context_, "GetMessageA",
                  {hex(message.window.value), hex(message.message)}, false);
  return more;
}

void FakeDesktop::dispatchDialogMessage(platform::WindowHandle dialog,
                                        const platform::Message& message) {
  std::vector<std::string> args = messageArgs(message.window, message.message,
                                              message.wParam, message.lParam);
  // The dialog's handle serves only as the first logged argument; delivery goes by the window
  // named in the message.
  args.insert(args.begin(), hex(dialog.value));
  Invocation call(context_, "DispatchMessageA", std::move(args), false);
  deliver(message.window, message.message, message.wParam, message.lParam);
}

platform::Error FakeDesktop::createDialog(std::uint16_t templateId,
                                          platform::WindowHandle parent,
                                          platform::DialogProcedure& procedure,
                                          platform::WindowHandle& dialog) {
  Invocation call(context_, "CreateDialogParamA",
                  {std::to_string(templateId), hex(parent.value)});
  // Cleared ahead of the fault check, so the caller holds a null handle after a failure of either
  // kind.
  dialog = {};
  return call.complete([&] {
    const auto found = templates_.find(templateId);
    if (found == templates_.end()) {
      return kErrorResourceNameNotFound;
    }
    const DialogTemplate& dialogTemplate = found->second;
    Window frame;
    frame.owner = parent.value;
    // Only the address is kept, so the procedure must outlive the window.
    frame.procedure = &procedure;
    // Template sizes are in dialog units: a quarter of the horizontal base unit and an eighth of
    // the vertical one. With a base unit of 6, for example, a width of 10 would become 60 / 4 = 15
    // pixels.
    frame.rect = placeDialog(dialogTemplate, parent.value,
                             mulDiv(dialogTemplate.width, kBaseUnitX, 4),
                             mulDiv(dialogTemplate.height, kBaseUnitY, 8));
    // The frame comes first because the controls need its handle as their parent, and the controls
    // come before WM_INITDIALOG so that the procedure can already reach them through getDlgItem.
    const platform::WindowHandle created{create(std::move(frame))};
    for (const int controlId : dialogTemplate.controlIds) {
      Window control;
      control.parent = created.value;
      control.controlId = controlId;
      create(std::move(control));
    }
    procedure.onDialogMessage(created, platform::kWmInitDialog, 0, 0);
    // Set only after the procedure has handled WM_INITDIALOG, so during that message it must use
    // the handle it is given; the caller's variable is still null.
    dialog = created;
    return platform::kErrorSuccess;
  });
}

// As the dialog manager does: centred for DS_CENTER, at the pointer for
// DS_CENTERMOUSE (the fake's rests at the screen's corner), else where the
// template says, relative to the owner unless DS_ABSALIGN; then fitted
// inside the work area, its top-left corner kept inside last.
platform::Rect FakeDesktop::placeDialog(const DialogTemplate& dialogTemplate,
                                        std::uintptr_t owner, int width,
                                        int height) const {
  const platform::Rect& area = workArea_;
  int x = 0;
  int y = 0;
  if ((dialogTemplate.style & platform::kDsCenter) != 0) {
    // In an area from 0 to 800, a width of 300 gives (0 + 800 - 300) / 2 = 250, leaving 250 on
    // either side.
    x = (area.left + area.right - width) / 2;
    y = (area.top + area.bottom - height) / 2;
  } else if ((dialogTemplate.style & platform::kDsCenterMouse) == 0) {
    x = mulDiv(dialogTemplate.x, kBaseUnitX, 4);
    y = mulDiv(dialogTemplate.y, kBaseUnitY, 8);
    // An owner of 0, or one that no longer exists, gives null here, and the template's position
    // then counts from the screen's origin.
    const Window* ownerWindow = window(platform::WindowHandle{owner});
    if (ownerWindow != nullptr &&
        (dialogTemplate.style & platform::kDsAbsAlign) == 0) {
      x += ownerWindow->rect.left;
      y += ownerWindow->rect.top;
    }
  }
  // The order matters for a dialog larger than the area. With an area from 0 to 800, a width of
  // 1000 and x = 50, the minimum gives -200 and the maximum brings it back to 0, so the overhang
  // is on the right.
  x = std::max(std::min(x, area.right - width), area.left);
  y = std::max(std::min(y, area.bottom - height), area.top);
  return {x, y, x + width, y + height};
}

platform::Error FakeDesktop::readDialogTemplate(
    std::uint16_t templateId, platform::DialogTemplateHeader& header) {
  Invocation call(context_, "FindResourceA",
                  {std::to_string(templateId), "RT_DIALOG"});
  return call.complete([&] {
    const auto found = templates_.find(templateId);
    if (found == templates_.end()) {
      return kErrorResourceNameNotFound;
    }
    // The position is handed over in dialog units, not converted to pixels as placeDialog does it.
    // On failure the caller's header is left unchanged.
    header = {found->second.x, found->second.y, found->second.style};
    return platform::kErrorSuccess;
  });
}

platform::Error FakeDesktop::destroyWindow(platform::WindowHandle handle) {
  Invocation call(context_, "DestroyWindow", {hex(handle.value)});
  return call.complete([&] {
    if (window(handle) == nullptr) {
      return kErrorInvalidWindowHandle;
    }
    // Both messages go out while the window and its controls are still in the map, so the
    // procedure can use them one last time. Each step looks the handle up afresh, so nothing
    // breaks if the procedure removes the window in between.
    deliver(handle, platform::kWmDestroy, 0, 0);
    deliver(handle, platform::kWmNcDestroy, 0, 0);
    removeWithChildren(handle.value);
    return platform::kErrorSuccess;
  });
}

platform::Error FakeDesktop::updateWindow(platform::WindowHandle handle) {
  Invocation call(context_, "RedrawWindow",
                  {hex(handle.value), "RDW_UPDATENOW|RDW_ALLCHILDREN"});
  return call.complete([&] {
    // Only the handle is checked; no paint message reaches the procedure.
    return window(handle) == nullptr ? kErrorInvalidWindowHandle
                                     : platform::kErrorSuccess;
  });
}

platform::Error FakeDesktop::hideWindow(platform::WindowHandle handle) {
  Invocation call(context_, "SetWindowPos",
                  {hex(handle.value), "SWP_HIDEWINDOW"});
  return call.complete([&] {
    Window* target = window(handle);
    if (target == nullptr) {
      return kErrorInvalidWindowHandle;
    }
    target->visible = false;
    return platform::kErrorSuccess;
  });
}

platform::WindowHandle FakeDesktop::getDlgItem(platform::WindowHandle dialog,
                                               int controlId) {
  Invocation call(context_, "GetDlgItem",
                  {hex(dialog.value), std::to_string(controlId)});
  if (call.fault() != 0) {
    call.finish(call.fault());
    return {};
  }
  for (const auto& [handle, candidate] : windows_) {
    // Both the parent and the id must match, since two dialogs may use the same control id. If one
    // dialog repeats an id, the control created first is found.
    if (candidate.parent == dialog.value && candidate.controlId == controlId) {
      return {handle};
    }
  }
  return {};
}

platform::Error FakeDesktop::setWindowText(platform::WindowHandle handle,
                                           const char* value) {
  Invocation call(context_, "SetWindowTextA", {hex(handle.value), text(value)});
  return call.complete([&] {
    Window* target = window(handle);
    if (target == nullptr) {
      return kErrorInvalidWindowHandle;
    }
    // Null clears the text; a std::string must not be built from a null pointer.
    target->text = value == nullptr ? "" : value;
    return platform::kErrorSuccess;
  });
}

platform::Rect FakeDesktop::getWindowRect(platform::WindowHandle handle) {
  Invocation call(context_, "GetWindowRect", {hex(handle.value)}, false);
  return windowRect(handle);
}

platform::Rect FakeDesktop::getClientRect(platform::WindowHandle handle) {
  Invocation call(context_, "GetClientRect", {hex(handle.value)}, false);
  const platform::Rect rect = windowRect(handle);
  // No border or title bar is modelled, so the client area has the window's full size, moved to
  // the origin. An unknown handle gives an empty rectangle.
  return {0, 0, rect.width(), rect.height()};
}

platform::Error FakeDesktop::moveWindow(platform::WindowHandle handle, int x,
                                        int y) {
  Invocation call(context_, "SetWindowPos",
                  {hex(handle.value), std::to_string(x), std::to_string(y)});
  return call.complete([&] {
    Window* target = window(handle);
    if (target == nullptr) {
      return kErrorInvalidWindowHandle;
    }
    const platform::Rect old = target->rect;
    // The size is kept and both corners shift: {10, 10, 110, 60} moved to (0, 0) becomes {0, 0,
    // 100, 50}. The rectangles of child windows are not adjusted.
    target->rect = {x, y, x + old.width(), y + old.height()};
    return platform::kErrorSuccess;
  });
}

platform::Rect FakeDesktop::getWorkArea() {
  Invocation call(context_, "SystemParametersInfoA", {"SPI_GETWORKAREA"},
                  false);
  return workArea_;
}

bool FakeDesktop::isIconic(platform::WindowHandle handle) {
  Invocation call(context_, "IsIconic", {hex(handle.value)}, false);
  const Window* target = window(handle);
  return target != nullptr && target->iconic;
}

int FakeDesktop::getSystemMetrics(int index) {
  Invocation call(context_, "GetSystemMetrics", {std::to_string(index)}, false);
  constexpr int kIconSize = 32;
  return index == platform::kSmCxIcon || index == platform::kSmCyIcon
             ? kIconSize
             : 0;
}

int FakeDesktop::messageBox(platform::WindowHandle owner, const char* value,
                            const char* caption, std::uint32_t type) {
  Invocation call(context_, "MessageBoxA",
                  {hex(owner.value), text(value), text(caption), hex(type)});
  if (call.fault() != 0) {
    call.finish(call.fault());
    return 0;
  }
  // The owner is disabled while the box is shown, and enabled again after.
  Window* ownerWindow = window(owner);
  // Remembered so that an owner which was already disabled stays disabled after the box, instead
  // of being enabled by it.
  const bool wasEnabled = ownerWindow == nullptr || ownerWindow->enabled;
  if (ownerWindow != nullptr) {
    ownerWindow->enabled = false;
  }
  // Where no one sees it, the box would wait for ever; the record says so
  // and the call returns, so that the test can tell.
  const bool answerable = context_.sessionId != 0 &&
                          (windowStationFlags_ & platform::kWsfVisible) != 0;
  // Recorded while the owner is still disabled, so a test sees the owner's state and the number of
  // open handles as they were with the box on screen. Without an owner the state counts as
  // enabled.
  messageBoxes_.push_back({owner, text(value), text(caption), type,
                           context_.handles.openHandleCount(),
                           ownerWindow == nullptr || ownerWindow->enabled,
                           answerable});
  if (ownerWindow != nullptr) {
    ownerWindow->enabled = wasEnabled;
  }
  return messageBoxAnswer_;
}

platform::Error FakeDesktop::getProcessWindowStation(
    platform::WindowStationHandle& station) {
  Invocation call(context_, "GetProcessWindowStation", {});
  station = {};
  return call.complete([&] {
    station = kProcessWindowStation;  // the system's: no one closes it
    return platform::kErrorSuccess;
  });
}

platform::Error FakeDesktop::getUserObjectInformation(
    platform::WindowStationHandle station, int index,
    platform::UserObjectFlags& flags) {
  Invocation call(context_, "GetUserObjectInformationW",
                  {hex(station.value), std::to_string(index)});
  return call.complete([&] {
    if (station != kProcessWindowStation) {
      return platform::kErrorInvalidHandle;
    }
    if (index != platform::kUoiFlags) {
      return platform::kErrorInvalidParameter;  // not modelled
    }
    flags = {false, false, windowStationFlags_};
    return platform::kErrorSuccess;
  });
}

std::string FakeDesktop::loadString(std::uint16_t id) {
  Invocation call(context_, "LoadStringW", {std::to_string(id)});
  const auto found = strings_.find(id);
  // An unknown id and a fault both give an empty string; the logged result is 0 for the first and
  // the fault's error for the second.
  if (call.fault() != 0 || found == strings_.end()) {
    call.finish(call.fault());
    return {};
  }
  return found->second;
}

std::u16string FakeDesktop::loadStringW(std::uint16_t id) {
  Invocation call(context_, "LoadStringW", {std::to_string(id)});
  const auto found = strings_.find(id);
  if (call.fault() != 0 || found == strings_.end()) {
    call.finish(call.fault());
    return {};
  }
  // Reads the same table as loadString, whose bytes are taken as Windows-1252 and widened here;
  // both log the same operation name, so a count covers the two together.
  return fromWindows1252(found->second);
}

platform::IconHandle FakeDesktop::loadIcon(std::uint16_t id) {
  Invocation call(context_, "LoadIconA", {std::to_string(id)});
  const auto found = icons_.find(id);
  if (call.fault() != 0 || found == icons_.end()) {
    call.finish(call.fault());
    return {};
  }
  return found->second;
}

platform::DeviceContext FakeDesktop::beginPaint(platform::WindowHandle handle) {
  Invocation call(context_, "BeginPaint", {hex(handle.value)}, false);
  // A new value for each paint, 4 above the last, lets the drawIcon entries in the log be matched
  // to their beginPaint.
  nextDeviceContext_ += 4;
  return {nextDeviceContext_};
}

void FakeDesktop::endPaint(platform::WindowHandle handle) {
  Invocation call(context_, "EndPaint", {hex(handle.value)}, false);
}

void FakeDesktop::drawIcon(platform::DeviceContext dc, int x, int y,
                           platform::IconHandle icon) {
  Invocation call(
      context_, "DrawIcon",
      {hex(dc.value), std::to_string(x), std::to_string(y), hex(icon.value)},
      false);
}

platform::WindowHandle FakeDesktop::addWindow(std::string title,
                                              bool answersClose) {
  Window added;
  added.text = std::move(title);
  added.answersClose = answersClose;
  // Set for a responsive window too, but read only when answersClose is false: such a window
  // counts as hung from the moment it was added.
  added.hungSince = context_.now;
  return {create(std::move(added))};
}

void FakeDesktop::setIconic(platform::WindowHandle handle, bool iconic) {
  if (Window* target = window(handle)) {
    target->iconic = iconic;
  }
}

platform::IconHandle FakeDesktop::addIcon(std::uint16_t id) {
  constexpr std::uintptr_t kIconBase = 0x70000;
  // The handle follows from the id, 5 giving 0x70005, so adding an id twice yields the same handle
  // and different ids never share one.
  return icons_[id] = {kIconBase + id};
}

std::string FakeDesktop::windowText(platform::WindowHandle handle) const {
  const Window* target = window(handle);
  return target == nullptr ? "" : target->text;
}

platform::Rect FakeDesktop::windowRect(platform::WindowHandle handle) const {
  const Window* target = window(handle);
  return target == nullptr ? platform::Rect{} : target->rect;
}

bool FakeDesktop::isVisible(platform::WindowHandle handle) const {
  const Window* target = window(handle);
  return target != nullptr && target->visible;
}

bool FakeDesktop::isEnabled(platform::WindowHandle handle) const {
  const Window* target = window(handle);
  return target != nullptr && target->enabled;
}

std::intptr_t FakeDesktop::icon(platform::WindowHandle handle,
                                std::uintptr_t which) const {
  const Window* target = window(handle);
  // Checked first because at() throws for a missing key; an icon never set reads as 0, as it does
  // in sendMessage.
  if (target == nullptr || target->icons.count(which) == 0) {
    return 0;
  }
  return target->icons.at(which);
}

std::vector<platform::WindowHandle> FakeDesktop::dialogs() const {
  std::vector<platform::WindowHandle> open;
  for (const auto& [handle, candidate] : windows_) {
    // Having a procedure is what marks a dialog, so controls and windows from addWindow are left
    // out. The handles come oldest first.
    if (candidate.procedure != nullptr) {
      open.push_back({handle});
    }
  }
  return open;
}

}  // namespace fake
