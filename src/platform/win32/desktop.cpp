/*
 * Puts windows, dialogs, messages, resources and painting behind the port's own types, turning
 * handles, rectangles and messages to native form on the way in and back on the way out. Where a
 * method returns an Error, success is kErrorSuccess and a failure is mostly the thread's last
 * error, read right after the failing call. Dialog messages travel from getMessage through
 * dispatchDialogMessage to DialogProc, which finds the DialogProcedure given to createDialog and
 * calls it. The only state kept between calls is the paint record that beginPaint fills and
 * endPaint uses.
 */
#include <windows.h>

#include <cstring>
#include <string>

#include "platform/win32/native_cast.h"
#include "platform/win32/win32_platform.h"

namespace platform::win32 {

// Kept as a member because EndPaint needs the same PAINTSTRUCT that BeginPaint filled, and the
// port's interface passes only the window between the two calls.
struct Win32Desktop::PaintState {
  PAINTSTRUCT paint{};
};

namespace {

HWND Native(WindowHandle window) { return ToNative<HWND>(window); }

WindowHandle FromHwnd(HWND window) { return FromNative<WindowTag>(window); }

Rect FromRect(const RECT& rect) {
  return Rect{rect.left, rect.top, rect.right, rect.bottom};
}

// Hands every message of the dialog to its procedure, which the dialog
// manager passes in with WM_INITDIALOG.
INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam,
                            LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // The pointer given to createDialog arrives only with this message, so it is stored in the
    // dialog itself and later messages can find it.
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
  }
  auto* procedure = reinterpret_cast<DialogProcedure*>(  // NOLINT
      GetWindowLongPtrA(dialog, DWLP_USER));
  // Some messages, such as WM_SETFONT, come before WM_INITDIALOG, when nothing is stored yet.
  // FALSE leaves them to the dialog manager's default handling.
  if (procedure == nullptr) {
    return FALSE;
  }
  return procedure->onDialogMessage(FromHwnd(dialog), message, wParam, lParam);
}

// The fixed start of an extended template (DLGTEMPLATEEX) and of a plain
// one (DLGTEMPLATE): where their style and position lie.
constexpr std::size_t kExTemplateStyleAt = 12;
// Version and signature (2 bytes each), help id, extended style and style (4 each) and the item
// count (2) come first: 4 + 12 + 2 = 18.
constexpr std::size_t kExTemplateXAt = 18;
constexpr std::size_t kExTemplateHeaderSize = 26;
// Style and extended style (4 bytes each) and the item count (2) come first: 8 + 2 = 10.
constexpr std::size_t kTemplateXAt = 10;
constexpr std::size_t kTemplateHeaderSize = 18;
constexpr WORD kExTemplateSignature = 0xFFFF;

// Copies the bytes instead of casting the pointer, so a field need not be aligned for T. The
// caller must have checked that at + sizeof(T) lies within the data.
template <typename T>
T ReadAt(const unsigned char* data, std::size_t at) {
  T value{};
  std::memcpy(&value, data + at, sizeof value);
  return value;
}

}  // namespace

Win32Desktop::Win32Desktop() : paint_(std::make_unique<PaintState>()) {}

// Defined here, where PaintState is a complete type, because deleting the owned record needs its
// full definition.
Win32Desktop::~Win32Desktop() = default;

// The null class name matches windows of any class, so the title alone decides among top-level
// windows. No match gives the zero handle.
WindowHandle Win32Desktop::findWindow(const char* title) {
  return FromHwnd(FindWindowA(nullptr, title));
}

Error Win32Desktop::sendMessageTimeout(WindowHandle window,
                                       std::uint32_t message,
                                       std::uintptr_t wParam,
                                       std::intptr_t lParam,
                                       std::uint32_t timeoutMilliseconds) {
  DWORD_PTR result = 0;
  // SMTO_ABORTIFHUNG gives up at once on a window that the system already considers hung, instead
  // of waiting out the timeout. The window's own answer lands in result and is not passed on.
  if (SendMessageTimeoutA(Native(window), message, wParam, lParam,
                          SMTO_NORMAL | SMTO_ABORTIFHUNG, timeoutMilliseconds,
                          &result) != 0) {
    return kErrorSuccess;
  }
  const Error error = GetLastError();
  // A timeout may leave the last error at zero. Returning that would read as success, so it is
  // reported as kErrorTimeout.
  return error != kErrorSuccess ? error : kErrorTimeout;
}

std::intptr_t Win32Desktop::sendMessage(WindowHandle window,
                                        std::uint32_t message,
                                        std::uintptr_t wParam,
                                        std::intptr_t lParam) {
  // Waits without limit for the window to handle the message; sendMessageTimeout is the bounded
  // form.
  return SendMessageA(Native(window), message, wParam, lParam);
}

Error Win32Desktop::postMessage(WindowHandle window, std::uint32_t message,
                                std::uintptr_t wParam, std::intptr_t lParam) {
  return LastErrorUnless(PostMessageA(Native(window), message, wParam, lParam));
}

void Win32Desktop::postQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

bool Win32Desktop::getMessage(Message& message) {
  MSG native{};
  // The null window and the zero range take every message of the calling thread, so windows
  // created on other threads are not served here.
  const BOOL result = GetMessageA(&native, nullptr, 0, 0);
  message.window = FromHwnd(native.hwnd);
  message.message = native.message;
  message.wParam = native.wParam;
  message.lParam = native.lParam;
  // GetMessageA gives 0 for WM_QUIT and -1 on failure. Both become false, so a loop on this result
  // ends in either case; the message is filled in regardless.
  return result > 0;
}

void Win32Desktop::dispatchDialogMessage(WindowHandle dialog,
                                         const Message& message) {
  // The time and cursor position are not carried by Message and stay zero.
  MSG native{};
  native.hwnd = Native(message.window);
  native.message = message.message;
  native.wParam = message.wParam;
  native.lParam = message.lParam;
  // IsDialogMessageA handles dialog keys such as Tab and dispatches the message itself when it
  // returns nonzero. Dispatching again would deliver it twice, so the normal path runs only when
  // there is no dialog or the message was not for it.
  if (dialog == WindowHandle{} ||
      IsDialogMessageA(Native(dialog), &native) == 0) {
    TranslateMessage(&native);
    DispatchMessageA(&native);
  }
}

Error Win32Desktop::createDialog(std::uint16_t templateId, WindowHandle parent,
                                 DialogProcedure& procedure,
                                 WindowHandle& dialog) {
  // The address of the procedure travels as the WM_INITDIALOG parameter, and DialogProc keeps
  // using it, so the procedure must outlive the dialog. Its first messages arrive during this
  // call, before the dialog out-parameter is set; it must use the handle passed to it.
  HWND created = CreateDialogParamA(
      GetModuleHandleA(nullptr), MAKEINTRESOURCEA(templateId), Native(parent),
      DialogProc, reinterpret_cast<LPARAM>(&procedure));  // NOLINT
  dialog = FromHwnd(created);
  return created != nullptr ? kErrorSuccess : GetLastError();
}

Error Win32Desktop::readDialogTemplate(std::uint16_t templateId,
                                       DialogTemplateHeader& header) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(templateId),
                              RT_DIALOG);  // NOLINT
  if (found == nullptr) {
    return GetLastError();
  }
  HGLOBAL loaded = LoadResource(module, found);
  const auto* data = static_cast<const unsigned char*>(LockResource(loaded));
  const DWORD size = SizeofResource(module, found);
  if (data == nullptr) {
    return GetLastError();
  }
  // The size is tested first, so the two words are read only when a whole extended header is
  // there. Version 1 followed by the signature marks the extended form; anything else is taken as
  // a plain template.
  const bool extended = size >= kExTemplateHeaderSize &&
                        ReadAt<WORD>(data, 0) == 1 &&
                        ReadAt<WORD>(data, 2) == kExTemplateSignature;
  if (!extended && size < kTemplateHeaderSize) {
    return ERROR_INVALID_DATA;
  }
  const std::size_t xAt = extended ? kExTemplateXAt : kTemplateXAt;
  // An extended template gives its style at 12, x at 18 and y at 20; a plain one gives them at 0,
  // 10 and 12.
  header.style = ReadAt<DWORD>(data, extended ? kExTemplateStyleAt : 0);
  // Read as signed 16-bit values, so a negative position keeps its sign. Both are in dialog units,
  // not pixels.
  header.x = ReadAt<SHORT>(data, xAt);
  header.y = ReadAt<SHORT>(data, xAt + sizeof(SHORT));
  return kErrorSuccess;
}

Error Win32Desktop::destroyWindow(WindowHandle window) {
  return LastErrorUnless(DestroyWindow(Native(window)));
}

Error Win32Desktop::hideWindow(WindowHandle window) {
  // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the
  // visibility changes.
  return LastErrorUnless(SetWindowPos(Native(window), nullptr, 0, 0, 0, 0,
                                      SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE |
                                          SWP_NOZORDER | SWP_NOACTIVATE));
}

Error Win32Desktop::updateWindow(WindowHandle window) {
  // RDW_UPDATENOW has the window and its children painted before the call returns, rather than
  // when the message loop next runs idle.
  return LastErrorUnless(RedrawWindow(Native(window), nullptr, nullptr,
                                      RDW_INVALIDATE | RDW_ERASE | RDW_FRAME |
                                          RDW_ALLCHILDREN | RDW_UPDATENOW));
}

WindowHandle Win32Desktop::getDlgItem(WindowHandle dialog, int controlId) {
  return FromHwnd(GetDlgItem(Native(dialog), controlId));
}

Error Win32Desktop::setWindowText(WindowHandle window, const char* text) {
  return LastErrorUnless(SetWindowTextA(Native(window), text));
}

Rect Win32Desktop::getWindowRect(WindowHandle window) {
  // Starts as zeros, so a failed call yields an empty rectangle; the same holds for getClientRect
  // and getWorkArea.
  RECT rect{};
  GetWindowRect(Native(window), &rect);
  return FromRect(rect);
}

Rect Win32Desktop::getClientRect(WindowHandle window) {
  RECT rect{};
  // Client coordinates start at 0,0, so right and bottom are the width and height, unlike the
  // screen coordinates of getWindowRect.
  GetClientRect(Native(window), &rect);
  return FromRect(rect);
}

Error Win32Desktop::moveWindow(WindowHandle window, int x, int y) {
  return LastErrorUnless(
      SetWindowPos(Native(window), nullptr, x, y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
}

Rect Win32Desktop::getWorkArea() {
  RECT rect{};
  // Gives the primary monitor's area without the taskbar, in screen coordinates.
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &rect, 0);
  return FromRect(rect);
}

bool Win32Desktop::isIconic(WindowHandle window) {
  return IsIconic(Native(window)) != 0;
}

int Win32Desktop::getSystemMetrics(int index) {
  return GetSystemMetrics(index);
}

int Win32Desktop::messageBox(WindowHandle owner, const char* text,
                             const char* caption, std::uint32_t type) {
  return MessageBoxA(Native(owner), text, caption, type);
}

// Read from the resource itself, so a string of any length comes whole,
// and given in the ANSI code page.
std::string Win32Desktop::loadString(std::uint16_t id) {
  // With a buffer size of 0, LoadStringW writes a pointer to the resource's own text here instead
  // of copying it. That text is read-only and not terminated, so the returned length must bound
  // each use.
  const WCHAR* resource = nullptr;
  const int length =
      LoadStringW(GetModuleHandleA(nullptr), id,
                  reinterpret_cast<LPWSTR>(&resource), 0);  // NOLINT
  std::string text;
  if (length > 0 && resource != nullptr) {
    WideToMultiByte(
        CP_ACP, {FromWide(resource), static_cast<std::size_t>(length)}, text);
  }
  return text;
}

std::u16string Win32Desktop::loadStringW(std::uint16_t id) {
  const WCHAR* resource = nullptr;
  const int length =
      LoadStringW(GetModuleHandleA(nullptr), id,
                  reinterpret_cast<LPWSTR>(&resource), 0);  // NOLINT
  if (length <= 0 || resource == nullptr) {
    return {};
  }
  // Copies the text by its length, as in loadString, but keeps it in UTF-16, so no character is
  // lost to the code page.
  return {FromWide(resource), static_cast<std::size_t>(length)};
}

IconHandle Win32Desktop::loadIcon(std::uint16_t id) {
  // LoadIconA returns a shared icon, which must not be destroyed by the caller.
  return FromNative<IconTag>(
      LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)));
}

Error Win32Desktop::getProcessWindowStation(WindowStationHandle& station) {
  HWINSTA native = GetProcessWindowStation();
  // This handle belongs to the process and must not be closed.
  station = FromNative<WindowStationTag>(native);
  return native != nullptr ? kErrorSuccess : GetLastError();
}

Error Win32Desktop::getUserObjectInformation(WindowStationHandle station,
                                             int index,
                                             UserObjectFlags& flags) {
  // The fixed result type means index must ask for the flags (UOI_FLAGS). On failure the zeroed
  // record is still copied out, beside the error.
  USEROBJECTFLAGS native{};
  DWORD needed = 0;
  const Error error = LastErrorUnless(GetUserObjectInformationW(
      ToNative<HANDLE>(station), index, &native, sizeof native, &needed));
  flags.inherit = native.fInherit != FALSE;
  flags.reserved = native.fReserved != FALSE;
  flags.flags = native.dwFlags;
  return error;
}

DeviceContext Win32Desktop::beginPaint(WindowHandle window) {
  // There is one paint record, so each beginPaint must be matched by endPaint for the same window
  // before another paint starts.
  return FromNative<DeviceContextTag>(
      BeginPaint(Native(window), &paint_->paint));
}

void Win32Desktop::endPaint(WindowHandle window) {
  EndPaint(Native(window), &paint_->paint);
}

void Win32Desktop::drawIcon(DeviceContext dc, int x, int y, IconHandle icon) {
  DrawIcon(ToNative<HDC>(dc), x, y, ToNative<HICON>(icon));
}

}  // namespace platform::win32
