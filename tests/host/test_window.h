// A window of the platform for tests that present frames: on Windows a framed top-level window
// read back through its device context, on Linux the stand-in's capturing window.
#pragma once

#include <array>
#include <cstdint>

#include "base/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "platform/standin/standin_window.h"
#endif

namespace mb::test {

using Rgb = std::array<uint8_t, 3>;

#ifdef _WIN32
class TestWindow {
 public:
  TestWindow(int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MirabeluneTestWindow";
    RegisterClassA(&windowClass);
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    window_ = CreateWindowA("MirabeluneTestWindow", "test", WS_OVERLAPPEDWINDOW, 30, 30, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
    pump();
  }
  ~TestWindow() { DestroyWindow(window_); }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  WindowHandle handle() { return window_; }
  bool valid() const { return window_ != nullptr; }

  Rgb pixel(int x, int y) {
    pump();
    HDC dc = GetDC(window_);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
  }

 private:
  static void pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
  }
  HWND window_ = nullptr;
};

// A pixel of the whole screen (what the desktop shows at x, y).
inline Rgb screenPixel(int x, int y) {
  HDC dc = GetDC(nullptr);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(nullptr, dc);
  return Rgb{GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}
#else
class TestWindow {
 public:
  TestWindow(int width, int height) : window_(width, height) {}
  WindowHandle handle() { return &window_; }
  bool valid() const { return true; }
  Rgb pixel(int x, int y) {
    const uint8_t* p = &window_.rgb[(static_cast<size_t>(y) * window_.width + x) * 3];
    return Rgb{p[0], p[1], p[2]};
  }

 private:
  StandinWindow window_;
};

// The stand-in has no screen beside its windows: nothing is ever drawn there.
inline Rgb screenPixel(int, int) { return Rgb{0, 0, 0}; }
#endif

}  // namespace mb::test
