// The user-interface operations the program relies on: windows found by
// title, the message queue, modeless dialogs from templates (the frame runs
// the modal loop itself), message boxes, resources, painting and the
// process's window station.
#pragma once

#include <cstdint>
#include <string>

#include "platform/types.h"

namespace platform {

struct Message {
  WindowHandle window;
  std::uint32_t message = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// What a dialog template asks of its placement: its position in dialog
// units and its style, as the template states them.
struct DialogTemplateHeader {
  int x = 0;
  int y = 0;
  std::uint32_t style = 0;
};

// Receives the messages of a dialog created through Desktop::createDialog,
// as a dialog procedure does. Returns nonzero when the message was handled
// (for WM_QUERYDRAGICON and WM_INITDIALOG, the value the dialog manager
// expects).
class DialogProcedure {
 public:
  virtual std::intptr_t onDialogMessage(WindowHandle dialog,
                                        std::uint32_t message,
                                        std::uintptr_t wParam,
                                        std::intptr_t lParam) = 0;

 protected:
  ~DialogProcedure() = default;
};

// USEROBJECTFLAGS, as GetUserObjectInformationW gives it for UOI_FLAGS.
struct UserObjectFlags {
  bool inherit = false;
  bool reserved = false;
  std::uint32_t flags = 0;
};

inline constexpr int kUoiFlags = 1;
// A window station's flag: its windows can be seen and take user input.
inline constexpr std::uint32_t kWsfVisible = 0x1;

class Desktop {
 public:
  virtual ~Desktop() = default;

  // FindWindowA(nullptr, title): a null handle when there is none.
  virtual WindowHandle findWindow(const char* title) = 0;
  // SendMessageTimeoutA with SMTO_ABORTIFHUNG: kErrorTimeout when the window
  // did not handle the message in time.
  virtual Error sendMessageTimeout(WindowHandle window, std::uint32_t message,
                                   std::uintptr_t wParam, std::intptr_t lParam,
                                   std::uint32_t timeoutMilliseconds) = 0;
  virtual std::intptr_t sendMessage(WindowHandle window, std::uint32_t message,
                                    std::uintptr_t wParam,
                                    std::intptr_t lParam) = 0;
  virtual Error postMessage(WindowHandle window, std::uint32_t message,
                            std::uintptr_t wParam, std::intptr_t lParam) = 0;
  virtual void postQuitMessage(int exitCode) = 0;
  // GetMessageA: false when the message taken is WM_QUIT.
  virtual bool getMessage(Message& message) = 0;
  // IsDialogMessageA, else TranslateMessage and DispatchMessageA.
  virtual void dispatchDialogMessage(WindowHandle dialog,
                                     const Message& message) = 0;

  // CreateDialogParamA on the program's own template, with the procedure
  // receiving every message from WM_INITDIALOG on.
  virtual Error createDialog(std::uint16_t templateId, WindowHandle parent,
                             DialogProcedure& procedure,
                             WindowHandle& dialog) = 0;
  // The header of the program's own dialog template (FindResourceA,
  // LoadResource): where it asks to be placed, before the dialog manager
  // moves a new top-level dialog inside the work area.
  virtual Error readDialogTemplate(std::uint16_t templateId,
                                   DialogTemplateHeader& header) = 0;
  virtual Error destroyWindow(WindowHandle window) = 0;
  virtual Error hideWindow(WindowHandle window) = 0;
  // RedrawWindow with RDW_UPDATENOW for the window and its children: paints
  // it now, before the thread goes on with work that pumps no messages.
  virtual Error updateWindow(WindowHandle window) = 0;
  virtual WindowHandle getDlgItem(WindowHandle dialog, int controlId) = 0;
  virtual Error setWindowText(WindowHandle window, const char* text) = 0;
  virtual Rect getWindowRect(WindowHandle window) = 0;
  virtual Rect getClientRect(WindowHandle window) = 0;
  // SetWindowPos without size, z-order or activation change.
  virtual Error moveWindow(WindowHandle window, int x, int y) = 0;
  // SystemParametersInfo(SPI_GETWORKAREA).
  virtual Rect getWorkArea() = 0;
  virtual bool isIconic(WindowHandle window) = 0;
  virtual int getSystemMetrics(int index) = 0;

  // MessageBoxA, modal and owned by owner.
  virtual int messageBox(WindowHandle owner, const char* text,
                         const char* caption, std::uint32_t type) = 0;
  // The program's string resource in the ANSI code page, whole whatever its
  // length; empty when the identifier is missing.
  virtual std::string loadString(std::uint16_t id) = 0;
  // The same string as stored (LoadStringW): UTF-16, with no conversion.
  virtual std::u16string loadStringW(std::uint16_t id) = 0;
  // LoadIconA on the program's own resources: null when absent.
  virtual IconHandle loadIcon(std::uint16_t id) = 0;

  // GetProcessWindowStation: the handle belongs to the system and is never
  // closed, so the port has no operation that closes it.
  virtual Error getProcessWindowStation(WindowStationHandle& station) = 0;
  // GetUserObjectInformationW(station, index, USEROBJECTFLAGS): only
  // kUoiFlags is asked for.
  virtual Error getUserObjectInformation(WindowStationHandle station, int index,
                                         UserObjectFlags& flags) = 0;

  virtual DeviceContext beginPaint(WindowHandle window) = 0;
  virtual void endPaint(WindowHandle window) = 0;
  virtual void drawIcon(DeviceContext dc, int x, int y, IconHandle icon) = 0;
};

}  // namespace platform
