#include "host/frame_buffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/pixel_writers.h"
#include "tests/host/host_fakes.h"

namespace mb {
namespace {

class FrameBufferTest : public ::testing::Test {
 protected:
  void TearDown() override {
    releaseFrameBuffer();
    EXPECT_EQ(platform.liveContexts, 0);
    EXPECT_EQ(platform.liveBitmaps, 0);
  }
  test::FakePlatform platform;
  int windowToken = 0;
  WindowHandle window = &windowToken;
};

TEST_F(FrameBufferTest, RowsArePaddedToFourPixels) {
  const struct {
    int32_t width;
    int32_t bitmapWidth;
    int32_t stride;
  } kCases[] = {{101, 104, 312}, {64, 64, 192}, {1, 4, 12}, {103, 104, 312}, {104, 104, 312}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.width);
    ASSERT_TRUE(createFrameBuffer(window, DrawRect{0, 0, c.width, 50}));
    EXPECT_EQ(platform.lastBitmapWidth, c.bitmapWidth);
    EXPECT_EQ(platform.lastBitmapHeight, 50);
    const FrameSurface surface = currentFrameSurface();
    EXPECT_EQ(surface.width, c.width);
    EXPECT_EQ(surface.height, 50);
    EXPECT_EQ(surface.stride, c.stride);
    EXPECT_EQ(frameStride(c.width), c.stride);
    // A new frame buffer starts black, padding included.
    const std::vector<uint8_t> pixels(surface.pixels, surface.pixels + surface.stride * surface.height);
    EXPECT_EQ(pixels, std::vector<uint8_t>(pixels.size(), 0));
  }
}

TEST_F(FrameBufferTest, SameSizeKeepsThePictureAndMovesThePresentation) {
  ASSERT_TRUE(createFrameBuffer(window, DrawRect{5, 6, 105, 86}));
  uint8_t* pixels = currentFrameSurface().pixels;
  pixels[0] = 0x77;
  DrawContext font = fontDC();
  presentFrame();

  int otherToken = 0;
  ASSERT_TRUE(createFrameBuffer(&otherToken, DrawRect{15, 26, 115, 106}));
  EXPECT_EQ(platform.bitmapsMade, 1);
  EXPECT_EQ(currentFrameSurface().pixels, pixels);
  EXPECT_EQ(pixels[0], 0x77);
  EXPECT_EQ(fontDC(), font);
  presentFrame();
  ASSERT_EQ(platform.presents.size(), 2u);
  EXPECT_EQ(platform.presents[0].window, window);
  EXPECT_EQ(platform.presents[0].x, 5);
  EXPECT_EQ(platform.presents[0].y, 6);
  EXPECT_EQ(platform.presents[1].window, &otherToken);
  EXPECT_EQ(platform.presents[1].x, 15);
  EXPECT_EQ(platform.presents[1].y, 26);
  EXPECT_EQ(platform.presents[1].width, 100);
  EXPECT_EQ(platform.presents[1].height, 80);
}

TEST_F(FrameBufferTest, NewSizeMakesANewBlackBitmapAndKeepsTheFontContext) {
  ASSERT_TRUE(createFrameBuffer(window, DrawRect{0, 0, 100, 80}));
  currentFrameSurface().pixels[10] = 0x77;
  DrawContext font = fontDC();
  ASSERT_TRUE(createFrameBuffer(window, DrawRect{0, 0, 120, 80}));
  EXPECT_EQ(platform.bitmapsMade, 2);
  EXPECT_EQ(platform.liveBitmaps, 1);
  EXPECT_EQ(platform.liveContexts, 2);  // the memory context and the font context
  EXPECT_EQ(currentFrameSurface().pixels[10], 0);
  EXPECT_EQ(fontDC(), font);

  releaseFrameBuffer();
  EXPECT_EQ(fontDC(), nullptr);
  EXPECT_EQ(currentFrameSurface().pixels, nullptr);
  EXPECT_EQ(platform.liveContexts, 0);
  // After a release the same size makes a new bitmap.
  ASSERT_TRUE(createFrameBuffer(window, DrawRect{0, 0, 120, 80}));
  EXPECT_EQ(platform.bitmapsMade, 3);
}

// A failed re-creation leaves no bitmap behind to write to or present, and the next call with the
// same size tries again.
TEST_F(FrameBufferTest, FailedCreationLeavesNoStalePictureAndIsRetried) {
  for (bool failContext : {false, true}) {
    SCOPED_TRACE(failContext ? "memory context fails" : "bitmap fails");
    ASSERT_TRUE(createFrameBuffer(window, DrawRect{0, 0, 100, 80}));
    platform.presents.clear();
    platform.failBitmap = !failContext;
    platform.failMemoryContext = failContext;
    EXPECT_FALSE(createFrameBuffer(window, DrawRect{0, 0, 200, 80}));
    const FrameSurface surface = currentFrameSurface();
    EXPECT_EQ(surface.pixels, nullptr);
    EXPECT_EQ(surface.width, 0);
    EXPECT_EQ(platform.liveBitmaps, 0);
    presentFrame();
    EXPECT_TRUE(platform.presents.empty());
    EXPECT_FALSE(createFrameBuffer(window, DrawRect{0, 0, 200, 80}));

    platform.failBitmap = platform.failMemoryContext = false;
    EXPECT_TRUE(createFrameBuffer(window, DrawRect{0, 0, 200, 80}));
    EXPECT_EQ(currentFrameSurface().width, 200);
    presentFrame();
    EXPECT_EQ(platform.presents.size(), 1u);
    releaseFrameBuffer();
  }
}

TEST_F(FrameBufferTest, EmptyRectangleMakesNoBitmap) {
  for (const DrawRect& rect : {DrawRect{0, 0, 0, 0}, DrawRect{10, 10, 5, 50}, DrawRect{0, 10, 50, 10}}) {
    EXPECT_FALSE(createFrameBuffer(window, rect));
    EXPECT_EQ(currentFrameSurface().pixels, nullptr);
    presentFrame();
  }
  EXPECT_EQ(platform.bitmapsMade, 0);
  EXPECT_TRUE(platform.presents.empty());
}

TEST(FrameTargetTest, BindFrameTargetPublishesTheTopRowAndANegativePitch) {
  test::FakePlatform platform;
  int windowToken = 0;
  ASSERT_TRUE(createFrameBuffer(&windowToken, DrawRect{0, 0, 101, 50}));
  ASSERT_TRUE(bindFrameTarget());
  const FrameTarget& target = frameTarget();
  const FrameSurface surface = currentFrameSurface();
  EXPECT_EQ(target.topRow, surface.pixels + 49 * 312);
  EXPECT_EQ(target.bytesPerPixel, 3);
  EXPECT_EQ(target.pitch, -312);
  EXPECT_EQ(target.gradient, &writeGradientSpan);
  EXPECT_EQ(target.solid, &writeSolidSpan);
  EXPECT_EQ(target.pixel, &writePixel);

  // No bitmap, no target: the frame is skipped.
  releaseFrameBuffer();
  EXPECT_FALSE(bindFrameTarget());
  EXPECT_EQ(frameTarget().topRow, nullptr);
}

}  // namespace
}  // namespace mb
