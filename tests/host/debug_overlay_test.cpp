#include "host/debug_overlay.h"

#include <gtest/gtest.h>

#include "base/profile_marks.h"
#include "tests/host/host_fakes.h"
#include "tests/test_support.h"

namespace mb {
namespace {

TEST(DebugOverlay, LinesAreOutlinedInBlack) {
  test::FakePlatform platform;
  int windowToken = 0;
  drawDebugLine(1, "cycle", 5);  // no context: nothing
  EXPECT_TRUE(platform.texts.empty());

  ASSERT_TRUE(acquireOverlayDC(&windowToken));
  setDebugTextColour(50, 230, 230);
  drawDebugLine(1, "cycle : 123", 7);
  drawDebugLine(4, "frame", 5);
  drawDebugLine(2, "", 3);
  drawDebugLine(2, nullptr, 3);
  drawDebugLine(2, "abc", 0);
  const uint32_t colour = 50u | 230u << 8 | 230u << 16;
  const struct {
    int32_t x, y;
    uint32_t colour;
    const char* text;
  } kExpected[] = {
      {19, 33, 0, "cycle :"}, {17, 32, 0, "cycle :"}, {19, 31, 0, "cycle :"}, {18, 32, colour, "cycle :"},
      {19, 81, 0, "frame"},   {17, 80, 0, "frame"},   {19, 79, 0, "frame"},   {18, 80, colour, "frame"},
  };
  ASSERT_EQ(platform.texts.size(), std::size(kExpected));
  for (size_t i = 0; i < std::size(kExpected); ++i) {
    EXPECT_EQ(platform.texts[i].x, kExpected[i].x) << i;
    EXPECT_EQ(platform.texts[i].y, kExpected[i].y) << i;
    EXPECT_EQ(platform.texts[i].colour, kExpected[i].colour) << i;
    EXPECT_EQ(platform.texts[i].text, kExpected[i].text) << i;
  }
  releaseOverlayDC();
  EXPECT_EQ(platform.liveWindowContexts, 0);
}

TEST(DebugOverlay, AcquiringAgainHoldsOnlyTheNewWindow) {
  test::FakePlatform platform;
  int first = 0;
  int second = 0;
  acquireOverlayDC(&first);
  acquireOverlayDC(&second);
  EXPECT_EQ(platform.liveWindowContexts, 1);
  EXPECT_EQ(overlayDC(), &second);
  releaseOverlayDC();
  releaseOverlayDC();
  EXPECT_EQ(platform.liveWindowContexts, 0);
  EXPECT_EQ(overlayDC(), nullptr);
}

TEST(DebugOverlay, ProfileMarksInMicroseconds) {
  test::FakePlatform platform;
  platform.tick = 5000;
  setProfileMark(0);
  platform.tick = 5012;
  setProfileMark(1);
  EXPECT_EQ(getProfileElapsed(0, 1), 12000);
  EXPECT_EQ(getProfileElapsed(1, 0), -12000);
  // The low 32 bits wrap: 4,295,000 ms x 1000 passes 2^32.
  platform.tick = 4295000;
  setProfileMark(2);
  platform.tick = 4295001;
  setProfileMark(3);
  EXPECT_EQ(getProfileElapsed(2, 3), 1000);
  EXPECT_EQ(getProfileElapsed(0, 6), 0);  // outside the six marks
  setProfileMark(-1);
}

TEST(GlobalBlocks, SizesRoundUpToFourBytesAndAreZero) {
  test::CountingAllocator memory;
  for (auto [size, requested] : {std::pair{1u, 4u}, {4u, 4u}, {6u, 8u}}) {
    auto* block = static_cast<uint8_t*>(allocateGlobalBlock(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(memory.lastSize(), requested);
    for (uint32_t i = 0; i < requested; ++i) EXPECT_EQ(block[i], 0);
    freeGlobalBlock(block);
  }
  EXPECT_EQ(allocateGlobalBlock(0xFFFFFFFFu), nullptr);
  EXPECT_EQ(memory.live(), 0);
}

}  // namespace
}  // namespace mb
