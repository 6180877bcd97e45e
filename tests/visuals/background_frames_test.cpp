// Backgrounds through the whole renderer into pixels: the colours the still backgrounds show, the
// fade, and golden frames of all six and of a cross-fade that the native and the i686 builds must
// both produce.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/colours.h"
#include "render/compose.h"
#include "render/pixel_writers.h"
#include "tests/test_support.h"
#include "tests/visuals/background_fixture.h"
#include "visuals/common/band_background.h"
#include "visuals/common/band_background_internal.h"
#include "visuals/common/flat_background.h"
#include "visuals/common/flat_background_internal.h"
#include "visuals/common/gradient_background.h"
#include "visuals/common/gradient_background_internal.h"
#include "visuals/common/orbiting_diamonds_background.h"
#include "visuals/common/orbiting_diamonds_background_internal.h"
#include "visuals/common/orbiting_rings_background.h"
#include "visuals/common/orbiting_rings_background_internal.h"
#include "visuals/common/rotating_grid_background.h"
#include "visuals/common/rotating_grid_background_internal.h"

namespace mb::test {
namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;
constexpr int32_t kSilver = 4;  // a colour scheme whose set 0 has three distinct grey shades

// The byte a fully covered pixel of this channel value shows.
int32_t byteOf(float channel) { return static_cast<int32_t>(biasedLevel(biasedChannel(channel)) >> 8); }

class BackgroundFrameTest : public BackgroundTest {
 protected:
  void SetUp() override {
    BackgroundTest::SetUp();
    runColourSchemeSelection(ctx()->colourAnimators, kSilver);
    for (int32_t i = 0; i < kColourFadeTicks; ++i) stepColourAnimators(ctx()->colourAnimators);
  }
  // Blue, green and red bytes of set 0 at this shade, scaled by a level.
  std::vector<int32_t> shadeBytes(int32_t shade, float level = 1.0f) {
    const Material* m = animated(0, shade, 0);
    return {byteOf(m->b * level), byteOf(m->g * level), byteOf(m->r * level)};
  }
  static void expectNear(const uint8_t* pixel, const std::vector<int32_t>& bgr, int32_t tolerance) {
    for (int32_t c = 0; c < 3; ++c) EXPECT_NEAR(pixel[c], bgr[c], tolerance) << "channel " << c;
  }
  // The pixels of one frame of the instance at this level, after a prepareFrame.
  const std::vector<uint8_t>& frameOf(ClassInstance& instance, float level) {
    instance.prepareFrame();
    frames.beginFrame();
    instance.draw(level);
    EXPECT_TRUE(frames.compose());
    return frames.bytes();
  }

  TestPicture frames{kWidth, kHeight};
};

TEST_F(BackgroundFrameTest, FlatBackgroundFillsThePictureWithShade0AtTheLayerLevel) {
  ASSERT_NE(shadeBytes(0), shadeBytes(2));  // the scheme tells the shades apart
  ClassInstance flat(flatBackgroundClass(), ctx());
  ASSERT_TRUE(flat.created());
  for (const float level : {1.0f, 0.5f}) {
    SCOPED_TRACE(level);
    frameOf(flat, level);
    const std::vector<int32_t> expected = shadeBytes(0, level);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) expectNear(frames.pixel(x, y), expected, 1);
  }
}

// Band: shade 0 at the top and bottom rows, shade 2 along the middle; gradient: shade 0 at the
// bottom, shade 2 at the top. In between the colour runs evenly and is the same across each row.
TEST_F(BackgroundFrameTest, BandAndGradientRunBetweenShade0And2) {
  struct Case {
    const char* name;
    const VisualClass* visualClass;
    int32_t topShade, middleShade, bottomShade;
  };
  const Case cases[] = {{"band", bandBackgroundClass(), 0, 2, 0}, {"gradient", gradientBackgroundClass(), 2, -1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClassInstance instance(k.visualClass, ctx());
    ASSERT_TRUE(instance.created());
    frameOf(instance, 1.0f);
    // A row is one colour; the rows next to an edge lie within a row's step of the edge colour.
    for (int32_t y = 0; y < kHeight; ++y) {
      const uint8_t* left = frames.pixel(0, y);
      for (int32_t x = 1; x < kWidth; ++x) expectNear(frames.pixel(x, y), {left[0], left[1], left[2]}, 1);
    }
    const int32_t rowsPerRun = k.middleShade >= 0 ? kHeight / 2 : kHeight;
    const int32_t step = std::abs(shadeBytes(2)[2] - shadeBytes(0)[2]) / rowsPerRun + 2;
    expectNear(frames.pixel(kWidth / 2, 0), shadeBytes(k.topShade), step);
    expectNear(frames.pixel(kWidth / 2, kHeight - 1), shadeBytes(k.bottomShade), step);
    if (k.middleShade >= 0) {
      expectNear(frames.pixel(kWidth / 2, kHeight / 2 - 1), shadeBytes(k.middleShade), step);
      expectNear(frames.pixel(kWidth / 2, kHeight / 2), shadeBytes(k.middleShade), step);
    }
  }
}

// Golden frames: one per background after 100 ticks, and the diamonds and rings cross-faded at 0.5
// each (diamonds drawn first, as on layers 0 and 1). The native and the i686 builds must both give
// these hashes; a change to the renderer or to a background that changes pixels changes them.
TEST_F(BackgroundFrameTest, GoldenFramesOfTheSixBackgroundsAndACrossFade) {
  const VisualClass* classes[kBackgroundCount] = {flatBackgroundClass(),         bandBackgroundClass(),
                                                  gradientBackgroundClass(),     orbitingDiamondsBackgroundClass(),
                                                  rotatingGridBackgroundClass(), orbitingRingsBackgroundClass()};
  const uint64_t golden[kBackgroundCount + 1] = {
      0xd6d5c5a6e1e19725ull, 0xd8ebf317d4364f65ull, 0xd705890dce4aa125ull, 0x137157c1a00ff85bull,
      0x842859100ef2cc69ull, 0x295bae2aabd9462full, 0x244d9bb67bdb1e02ull,
  };
  std::vector<uint64_t> hashes;
  reseed(5);
  runColourSchemeSelection(ctx()->colourAnimators, kSilver);
  for (int32_t i = 0; i < kColourFadeTicks; ++i) stepColourAnimators(ctx()->colourAnimators);
  std::vector<std::unique_ptr<ClassInstance>> instances;
  for (const VisualClass* c : classes) {
    instances.push_back(std::make_unique<ClassInstance>(c, ctx()));
    ASSERT_TRUE(instances.back()->created());
    instances.back()->step(100);
    const std::vector<uint8_t>& pixels = frameOf(*instances.back(), 1.0f);
    hashes.push_back(fnv1a(pixels.data(), pixels.size()));
  }
  ClassInstance& diamonds = *instances[3];
  ClassInstance& rings = *instances[5];
  diamonds.prepareFrame();
  rings.prepareFrame();
  frames.beginFrame();
  diamonds.draw(0.5f);
  rings.draw(0.5f);
  ASSERT_TRUE(frames.compose());
  const std::vector<uint8_t>& pixels = frames.bytes();
  hashes.push_back(fnv1a(pixels.data(), pixels.size()));
  for (size_t i = 0; i < hashes.size(); ++i) EXPECT_EQ(hashes[i], golden[i]) << "frame " << i;
}

}  // namespace
}  // namespace mb::test
