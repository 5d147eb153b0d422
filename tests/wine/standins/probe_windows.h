// Looks at other processes' windows without sending them messages, so it
// works while their thread is busy.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace probe {

std::string WindowText(HWND window);
std::string ClassName(HWND window);
// The base name of the executable of the process that owns the window.
std::string ImageBaseName(HWND window);

std::vector<HWND> VisibleTopLevelWindows();

// The first visible top-level window that satisfies the predicate, polled
// until timeoutMs has passed; nullptr if none appears.
HWND WaitForTopLevel(const std::function<bool(HWND)>& matches,
                     unsigned long timeoutMs);

std::vector<HWND> Children(HWND parent);

// "left top right bottom".
std::string RectText(const RECT& rect);
std::string WindowRectText(HWND window);

}  // namespace probe
