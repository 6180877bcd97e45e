// The pixel writers on plain byte buffers and the biased-colour decoding.
#include "render/pixel_writers.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace mb {
namespace {

constexpr uint8_t kUntouched = 0xA5;

// The biased float that carries a level: 2^31 + 256 x level.
float channelOfLevel(uint32_t level) { return std::bit_cast<float>(0x4F000000u | level); }

BiasedRgb colourOfLevels(uint32_t red, uint32_t green, uint32_t blue) {
  return BiasedRgb{channelOfLevel(red), channelOfLevel(green), channelOfLevel(blue)};
}

TEST(BiasedLevelTest, DecodesTheBitPatternWithItsThresholds) {
  const struct {
    float channel;
    uint32_t level;
  } kCases[] = {
      {0.0f, 0},
      {1.0f, 0},
      {std::nextafter(2147483648.0f, 0.0f), 0},  // just below 2^31
      {2147483648.0f, 0},                        // 2^31: level 0
      {2147483648.0f + 256.0f, 1},
      {2147483648.0f + 256.0f * 34953.0f, 34953},
      {channelOfLevel(0xFFFF), 0xFFFF},  // the last float with the bias's high half
      {2147483648.0f + 16777216.0f, 0xFFFF},
      {4.0e9f, 0xFFFF},
      {-1.0f, 0xFFFF},  // any negative float
      {-2147483648.0f, 0xFFFF},
      {std::numeric_limits<float>::infinity(), 0xFFFF},
      {std::numeric_limits<float>::quiet_NaN(), 0xFFFF},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.channel);
    EXPECT_EQ(biasedLevel(c.channel), c.level);
  }
}

// Bytes B, G, R per pixel written by a writer into a buffer with a guard pixel on either side.
struct Buffer {
  explicit Buffer(int pixels) : bytes(static_cast<size_t>(pixels + 2) * 3, kUntouched) {}
  uint8_t* at(int pixel) { return bytes.data() + (pixel + 1) * 3; }
  std::vector<uint8_t> pixel(int index) const {
    const auto* p = bytes.data() + (index + 1) * 3;
    return {p[0], p[1], p[2]};
  }
  bool guardsIntact(int pixels) const {
    for (int i = 0; i < 3; ++i)
      if (bytes[i] != kUntouched || bytes[(pixels + 1) * 3 + i] != kUntouched) return false;
    return true;
  }
  std::vector<uint8_t> bytes;
};

TEST(PixelWritersTest, EveryWriterStoresBlueGreenRedAsTheLevelsHighBytes) {
  const BiasedRgb colour = colourOfLevels(0x12FF, 0x3400, 0xFE01);
  Buffer one(1);
  writePixel(one.at(0), &colour);
  EXPECT_EQ(one.pixel(0), (std::vector<uint8_t>{0xFE, 0x34, 0x12}));
  EXPECT_TRUE(one.guardsIntact(1));

  Buffer three(3);
  writeSolidSpan(three.at(0), 3, &colour);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(three.pixel(k), (std::vector<uint8_t>{0xFE, 0x34, 0x12})) << k;
  EXPECT_TRUE(three.guardsIntact(3));
}

TEST(PixelWritersTest, GradientRunsStepTowardsTheSecondColourWithoutReachingIt) {
  const struct {
    uint32_t from;
    uint32_t to;
    int n;
    std::vector<uint8_t> bytes;  // the byte of every channel, per pixel
  } kCases[] = {
      {0x0000, 0xFF00, 4, {0x00, 0x3F, 0x7F, 0xBF}},  // step 0x3FC0
      {0xFF00, 0x0000, 4, {0xFF, 0xBF, 0x7F, 0x3F}},  // step -0x3FBF: rounded toward zero
      {0x0200, 0x0000, 2, {0x02, 0x01}},              // step -255, as the reciprocal gives it
      {0x1000, 0x1000, 5, {0x10, 0x10, 0x10, 0x10, 0x10}},
      {0x0000, 0xFFFF, 1, {0x00}},  // one pixel: the first colour only (the step needs 64 bits)
      {0xFFFF, 0x0000, 1, {0xFF}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " over " << c.n);
    const BiasedRgb colours[2] = {colourOfLevels(c.from, c.from, c.from), colourOfLevels(c.to, c.to, c.to)};
    Buffer buffer(c.n);
    writeGradientSpan(buffer.at(0), c.n, colours);
    EXPECT_TRUE(buffer.guardsIntact(c.n));
    for (int k = 0; k < c.n; ++k) {
      const uint8_t b = c.bytes[static_cast<size_t>(k)];
      EXPECT_EQ(buffer.pixel(k), (std::vector<uint8_t>{b, b, b})) << k;
    }
  }
}

TEST(PixelWritersTest, LongGradientRunsStayBetweenTheirColoursInEveryChannel) {
  // Red rises, green falls and blue stays; none passes its end colour.
  const BiasedRgb colours[2] = {colourOfLevels(0x0000, 0xFFFF, 0x8000), colourOfLevels(0xFFFF, 0x0000, 0x8000)};
  constexpr int kN = 300;
  Buffer buffer(kN);
  writeGradientSpan(buffer.at(0), kN, colours);
  EXPECT_TRUE(buffer.guardsIntact(kN));
  std::vector<uint8_t> previous = buffer.pixel(0);
  EXPECT_EQ(previous, (std::vector<uint8_t>{0x80, 0xFF, 0x00}));
  for (int k = 1; k < kN; ++k) {
    const std::vector<uint8_t> p = buffer.pixel(k);
    EXPECT_GE(p[2], previous[2]) << k;
    EXPECT_LE(p[1], previous[1]) << k;
    EXPECT_EQ(p[0], 0x80) << k;
    previous = p;
  }
  EXPECT_EQ(previous, (std::vector<uint8_t>{0x80, 0x02, 0xFD}));  // steps of 217 and -217
}

// Pixel k of a run of n from level a towards level b: a + k x step, step = (a - b) x (-65536 / n)
// shifted right by 16, plus 1 when negative.
uint8_t gradientByte(int64_t a, int64_t b, int64_t n, int64_t k) {
  const int64_t p = (a - b) * (-65536 / n);
  int64_t step = p >= 0 ? p / 65536 : -((-p + 65535) / 65536);  // floor
  if (step < 0) step += 1;
  return static_cast<uint8_t>((a + k * step) >> 8);
}

TEST(PixelWritersTest, GradientRunsOfEveryLengthGiveEachPixelItsStep) {
  // Lengths around the writer's blocks of 16 pixels and whole rows; the channels' levels span the
  // range in both directions, with steps of both signs in one pixel word.
  const int32_t kLengths[] = {1, 2, 3, 15, 16, 17, 31, 32, 33, 47, 48, 49, 63, 64, 65, 100, 255, 640, 1283, 1920};
  const uint32_t kLevels[][6] = {
      // red, green, blue at the start, then towards
      {0x0000, 0xFFFF, 0x8000, 0xFFFF, 0x0000, 0x8000},
      {0xFFFF, 0x0000, 0x0001, 0x0000, 0xFFFF, 0xFFFE},
      {0x1234, 0xABCD, 0xFEDC, 0x1235, 0xABCC, 0x0000},
      {0x7F80, 0x0080, 0xFF00, 0x8080, 0x0000, 0xFFFF},
  };
  for (const auto& l : kLevels) {
    for (int32_t n : kLengths) {
      SCOPED_TRACE(testing::Message() << "levels " << l[0] << " n " << n);
      const BiasedRgb colours[2] = {colourOfLevels(l[0], l[1], l[2]), colourOfLevels(l[3], l[4], l[5])};
      Buffer buffer(n);
      writeGradientSpan(buffer.at(0), n, colours);
      ASSERT_TRUE(buffer.guardsIntact(n));
      for (int32_t k = 0; k < n; ++k) {
        const std::vector<uint8_t> expected = {gradientByte(l[2], l[5], n, k), gradientByte(l[1], l[4], n, k),
                                               gradientByte(l[0], l[3], n, k)};
        ASSERT_EQ(buffer.pixel(k), expected) << k;
      }
    }
  }
}

}  // namespace
}  // namespace mb
