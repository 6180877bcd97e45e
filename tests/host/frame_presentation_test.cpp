// The frame buffer on the platform's own services: a picture written into the bitmap appears in
// a real window (on Windows, a framed top-level window; on Linux, the stand-in's capturing window)
// at the drawing rectangle, top row first.
#include <gtest/gtest.h>

#include <utility>

#include "host/frame_buffer.h"
#include "tests/host/test_window.h"

namespace mb {
namespace {

using test::Rgb;
using test::TestWindow;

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
  put(surface, 0, 0, red);                                    // top left
  put(surface, 100, 49, blue);                                // bottom right
  put(surface, 50, 1, green);                                 // second row from the top
  for (int x = 101; x < 104; ++x) put(surface, x, 0, green);  // the row padding is never shown
  presentFrame();
  EXPECT_EQ(window.pixel(10, 20), red);
  EXPECT_EQ(window.pixel(110, 69), blue);
  EXPECT_EQ(window.pixel(60, 21), green);
  EXPECT_EQ(window.pixel(11, 20), black);
  EXPECT_EQ(window.pixel(111, 20), black);
  EXPECT_EQ(window.pixel(113, 20), black);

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

TEST(FramePresentation, APictureOverhangingTheWindowShowsItsPartInside) {
  TestWindow window(200, 160);
  ASSERT_TRUE(window.valid());
  const Rgb red = {200, 16, 16};
  const Rgb blue = {16, 16, 200};
  ASSERT_TRUE(createFrameBuffer(window.handle(), DrawRect{150, 120, 251, 170}));  // 101 x 50, 50 x 40 inside
  const FrameSurface surface = currentFrameSurface();
  ASSERT_NE(surface.pixels, nullptr);
  put(surface, 0, 0, red);
  put(surface, 49, 39, blue);  // the window's bottom right pixel
  put(surface, 100, 49, red);  // outside the window
  presentFrame();
  EXPECT_EQ(window.pixel(150, 120), red);
  EXPECT_EQ(window.pixel(199, 159), blue);
  releaseFrameBuffer();
}

// A frame buffer made without a window (a player that hands none, or a benchmark) presents
// nothing: not onto the screen, and not into any window.
TEST(FramePresentation, NoWindowPresentsNothing) {
  TestWindow window(200, 160);
  ASSERT_TRUE(window.valid());
  const Rgb red = {200, 16, 16};
  const Rgb black = {0, 0, 0};
  const int width = 64;
  const int height = 48;
  ASSERT_TRUE(createFrameBuffer(nullptr, DrawRect{0, 0, width, height}));
  const FrameSurface surface = currentFrameSurface();
  ASSERT_NE(surface.pixels, nullptr);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) put(surface, x, y, red);
  }
  presentFrame();
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{width - 1, height - 1}, std::pair{10, 20}}) {
    EXPECT_NE(test::screenPixel(x, y), red) << x << ", " << y;
    EXPECT_EQ(window.pixel(x, y), black) << x << ", " << y;
  }
  releaseFrameBuffer();
}

}  // namespace
}  // namespace mb
