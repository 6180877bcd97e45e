// The frame buffer on the platform's own services: a picture written into the bitmap appears in
// a real window (on Windows, a framed top-level window; on Linux, the stand-in's capturing window)
// at the drawing rectangle, top row first.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "host/frame_buffer.h"

#ifdef _WIN32
#include <windows.h>
#else
#include "host/standin/standin_window.h"
#endif

namespace mb {
namespace {

using Rgb = std::array<uint8_t, 3>;

#ifdef _WIN32
class TestWindow {
 public:
  TestWindow(int width, int height) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "MirabeluneFrameTest";
    RegisterClassA(&windowClass);
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    window_ = CreateWindowA("MirabeluneFrameTest", "frame test", WS_OVERLAPPEDWINDOW, 30, 30, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window_, SW_SHOWNOACTIVATE);
    UpdateWindow(window_);
    pump();
  }
  ~TestWindow() { DestroyWindow(window_); }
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
#endif

// Writes a pixel at picture row y (0 = top), column x.
void put(const FrameSurface& surface, int x, int y, Rgb rgb) {
  uint8_t* p = surface.pixels + static_cast<size_t>(surface.height - 1 - y) * surface.stride + x * 3;
  p[0] = rgb[2];
  p[1] = rgb[1];
  p[2] = rgb[0];
}

TEST(FramePresentation, PictureAppearsAtTheDrawingRectangle) {
  TestWindow window(200, 160);
  ASSERT_TRUE(window.valid());
  const Rgb red = {200, 16, 16};
  const Rgb blue = {16, 16, 200};
  const Rgb green = {16, 200, 16};
  const Rgb black = {0, 0, 0};

  ASSERT_TRUE(createFrameBuffer(window.handle(), DrawRect{10, 20, 111, 70}));  // 101 x 50
  const FrameSurface surface = currentFrameSurface();
  ASSERT_NE(surface.pixels, nullptr);
  ASSERT_EQ(surface.stride, 312);
  put(surface, 0, 0, red);      // top left
  put(surface, 100, 49, blue);  // bottom right
  put(surface, 50, 1, green);   // second row from the top
  presentFrame();
  EXPECT_EQ(window.pixel(10, 20), red);
  EXPECT_EQ(window.pixel(110, 69), blue);
  EXPECT_EQ(window.pixel(60, 21), green);
  EXPECT_EQ(window.pixel(11, 20), black);

  // The same size moved by (10, 20): the picture stays and is shown at the new place.
  ASSERT_TRUE(createFrameBuffer(window.handle(), DrawRect{20, 40, 121, 90}));
  presentFrame();
  EXPECT_EQ(window.pixel(20, 40), red);
  EXPECT_EQ(window.pixel(120, 89), blue);

  // A new size starts black.
  ASSERT_TRUE(createFrameBuffer(window.handle(), DrawRect{0, 0, 120, 90}));
  presentFrame();
  EXPECT_EQ(window.pixel(20, 40), black);
  EXPECT_EQ(window.pixel(119, 89), black);
  releaseFrameBuffer();
}

}  // namespace
}  // namespace mb
