// Reads the program's live windows for the tests:
//   dialog EXE TIMEOUT_MS    the progress dialog of process EXE: waits for
//                            it and for its label 1006 to show text
//   msgbox CAPTION TIMEOUT_MS  a message box with that caption
//   dismiss CAPTION TIMEOUT_MS presses the box's OK button and waits for
//                            the box to close
//   windows                  lists every visible top-level window, one
//                            "window image=... class=... text=..." line each
// Prints "name=value" lines and one "child ..." line per child window.
// Exits 0 on success, 1 if the window did not appear (or stay open).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "probe_windows.h"

namespace {

constexpr int kLabelId = 1006;
// The control id -1 as ControlId returns it, cut to 16 bits.
constexpr unsigned kMessageTextId = 0xFFFF;
// The system's window class for dialogs, which message boxes share; other tests must tell the two
// apart.
constexpr char kDialogClass[] = "#32770";
constexpr DWORD kPollMs = 20;

void Print(const char* name, const std::string& value) {
  std::printf("%s=%s\n", name, value.c_str());
}

// GetDlgCtrlID gives a signed int; the mask turns -1 into 65535, so that it compares equal to
// kMessageTextId and prints without a sign.
unsigned ControlId(HWND window) {
  return static_cast<unsigned>(GetDlgCtrlID(window)) & 0xFFFF;
}

// Nested controls are listed too, because probe::Children returns all descendants.
void PrintChildren(HWND parent) {
  for (HWND child : probe::Children(parent)) {
    char style[16];
    (void)std::snprintf(
        style, sizeof style, "0x%08lx",
        static_cast<unsigned long>(GetWindowLongA(child, GWL_STYLE)));
    std::printf("child id=%u class=%s style=%s rect=%s text=%s\n",
                ControlId(child), probe::ClassName(child).c_str(), style,
                probe::WindowRectText(child).c_str(),
                probe::WindowText(child).c_str());
  }
}

// Takes the first match in enumeration order. An empty result can mean either no such child or a
// child without text.
std::string ChildText(HWND parent, unsigned id) {
  for (HWND child : probe::Children(parent)) {
    if (ControlId(child) == id) {
      return probe::WindowText(child);
    }
  }
  return "";
}

void PrintWindow(HWND window) {
  char style[16];
  (void)std::snprintf(
      style, sizeof style, "0x%08lx",
      static_cast<unsigned long>(GetWindowLongA(window, GWL_STYLE)));
  Print("caption", probe::WindowText(window));
  Print("style", style);
  Print("rect", probe::WindowRectText(window));
  // The work area (of the primary monitor) and the face colour are system settings rather than
  // properties of the window; they give its rectangle and look something to be measured against.
  RECT workArea{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
  Print("workarea", probe::RectText(workArea));
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  Print("face", std::to_string(GetRValue(face)) + " " +
                    std::to_string(GetGValue(face)) + " " +
                    std::to_string(GetBValue(face)));
}

bool IsDialog(HWND window) { return probe::ClassName(window) == kDialogClass; }

int ProbeDialog(const std::string& image, unsigned long timeoutMs) {
  // Taken before the first wait, so both waits share one timeout: if the dialog appears after 300
  // of 1000 ms, its label has 700 ms left to show text.
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  HWND dialog = probe::WaitForTopLevel(
      [&](HWND w) {
        // The image name comes last because it means opening the owning process; the class and
        // label tests rule out most windows first. Case is ignored, as in Windows file names.
        return IsDialog(w) && GetDlgItem(w, kLabelId) &&
               _stricmp(probe::ImageBaseName(w).c_str(), image.c_str()) == 0;
      },
      timeoutMs);
  if (!dialog) {
    return 1;
  }
  HWND label = GetDlgItem(dialog, kLabelId);
  // Running out of time here is not a failure: the dialog is printed with whatever its label
  // holds, and the status is 0.
  while (probe::WindowText(label).empty() && GetTickCount64() < deadline) {
    Sleep(kPollMs);
  }
  PrintWindow(dialog);
  Print("label", probe::WindowText(label));
  PrintChildren(dialog);
  return 0;
}

// The caption must match exactly, including case.
HWND WaitForMessageBox(const std::string& caption, unsigned long timeoutMs) {
  return probe::WaitForTopLevel(
      [&](HWND w) { return IsDialog(w) && probe::WindowText(w) == caption; },
      timeoutMs);
}

int ProbeMessageBox(const std::string& caption, unsigned long timeoutMs) {
  HWND box = WaitForMessageBox(caption, timeoutMs);
  if (!box) {
    return 1;
  }
  PrintWindow(box);
  Print("text", ChildText(box, kMessageTextId));
  // A box without an owner prints empty owner fields and "0" for the label.
  HWND owner = GetWindow(box, GW_OWNER);
  Print("owner-class", owner ? probe::ClassName(owner) : "");
  // Looks for the same control that ProbeDialog uses to recognise the progress dialog, so "1"
  // links the box to such a window.
  Print("owner-has-label", owner && GetDlgItem(owner, kLabelId) ? "1" : "0");
  Print("owner-image", owner ? probe::ImageBaseName(owner) : "");
  Print("image", probe::ImageBaseName(box));
  PrintChildren(box);
  return 0;
}

int DismissMessageBox(const std::string& caption, unsigned long timeoutMs) {
  HWND box = WaitForMessageBox(caption, timeoutMs);
  // A missing box and a box without an OK button both end in status 1.
  HWND ok = box ? GetDlgItem(box, IDOK) : nullptr;
  if (!ok) {
    return 1;
  }
  DWORD_PTR result = 0;
  // The timeout and SMTO_ABORTIFHUNG keep a hung box from blocking the probe. The call's own
  // result is not used; what counts is whether the box goes away.
  SendMessageTimeoutA(ok, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result);
  // Closing gets a fresh timeout, so finding, clicking and closing can together take about three
  // times timeoutMs.
  const ULONGLONG deadline = GetTickCount64() + timeoutMs;
  while (IsWindow(box) && GetTickCount64() < deadline) {
    Sleep(kPollMs);
  }
  Print("dismissed", IsWindow(box) ? "0" : "1");
  return IsWindow(box) ? 1 : 0;
}

int ListWindows() {
  for (HWND w : probe::VisibleTopLevelWindows()) {
    std::printf("window image=%s class=%s text=%s\n",
                probe::ImageBaseName(w).c_str(), probe::ClassName(w).c_str(),
                probe::WindowText(w).c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The one command without a name and timeout, so it is handled before the argument count is
  // checked.
  if (argc == 2 && std::string(argv[1]) == "windows") {
    return ListWindows();
  }
  if (argc != 4) {
    (void)std::fprintf(stderr,
                       "usage: probe dialog|msgbox|dismiss NAME TIMEOUT_MS\n"
                       "       probe windows\n");
    return 2;
  }
  const std::string command = argv[1];
  // Text that is not a number gives 0, with which the window is still looked for once.
  const unsigned long timeoutMs = std::strtoul(argv[3], nullptr, 10);
  // Stays 2, the usage status, when the command is none of those below.
  int status = 2;
  if (command == "dialog") {
    status = ProbeDialog(argv[2], timeoutMs);
  }
  if (command == "msgbox") {
    status = ProbeMessageBox(argv[2], timeoutMs);
  }
  if (command == "dismiss") {
    status = DismissMessageBox(argv[2], timeoutMs);
  }
  (void)std::fflush(stdout);
  return status;
}
