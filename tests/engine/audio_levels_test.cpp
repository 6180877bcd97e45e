// The spectrum fold into ten bands per channel and the per-tick decay of the held levels.
#include "engine/audio_levels.h"

#include <gtest/gtest.h>

#include <cstring>

namespace mb {
namespace {

class AudioLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override { initSpectrumBands(&bands); }
  void fold() { foldSpectrumFrame(bands, &levels, &frame); }
  SpectrumBands bands{};
  AudioLevelTable levels{};
  SpectrumFrame frame{};
};

constexpr float kFull = 127.0f / 128.0f;

TEST_F(AudioLevelsTest, BandsCoverTheSpectrumWithTheirWeights) {
  const int32_t ends[kBandCount] = {0, 1, 2, 4, 8, 17, 35, 71, 142, 255};
  const int32_t widths[kBandCount] = {1, 1, 1, 2, 4, 9, 18, 36, 71, 113};
  for (int j = 0; j < kBandCount; ++j) {
    EXPECT_EQ(bands.bandEnds[j], ends[j]) << j;
    EXPECT_EQ(bands.bandWeights[j], static_cast<float>(1.0 / (widths[j] * 128.0))) << j;
  }
}

TEST_F(AudioLevelsTest, AllFullFrameSetsEveryEntry) {
  std::memset(&frame, 127, sizeof frame);
  fold();
  for (int i = 0; i < kLevelCount; ++i) EXPECT_EQ(levels.entries[i], kFull) << i;
}

TEST_F(AudioLevelsTest, ValuesAbove127AreWrittenBackAsTheClampInTheRightChannel) {
  frame.channel[0][0] = 255;
  fold();
  EXPECT_EQ(frame.channel[0][0], 127);
  for (int i : {10, 30}) EXPECT_EQ(levels.entries[i], kFull) << i;
  for (int i = 0; i < 40; ++i) {
    if (i != 10 && i != 30) {
      EXPECT_EQ(levels.entries[i], 0.0f) << i;
    }
  }
  // Channel 0's means (44.., 56..) and both channels' (48.., 60..); channel 1's stay 0.
  for (int base : {kFastMeansChannel0, kSlowMeansChannel0}) {
    EXPECT_FLOAT_EQ(levels.entries[base + 0], kFull * 0.1f);
    EXPECT_FLOAT_EQ(levels.entries[base + 1], kFull / 3.0f);
    EXPECT_EQ(levels.entries[base + 2], 0.0f);
    EXPECT_EQ(levels.entries[base + 3], 0.0f);
  }
  for (int base : {kFastMeansBoth, kSlowMeansBoth}) {
    EXPECT_FLOAT_EQ(levels.entries[base + 0], kFull * 0.05f);
    EXPECT_FLOAT_EQ(levels.entries[base + 1], kFull / 6.0f);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(levels.entries[kFastMeansChannel1 + i], 0.0f);
    EXPECT_EQ(levels.entries[kSlowMeansChannel1 + i], 0.0f);
  }

  // Channel 1's top band: the values 143 to 255.
  SpectrumFrame top{};
  for (int i = 143; i <= 255; ++i) top.channel[1][i] = 200;
  AudioLevelTable other{};
  foldSpectrumFrame(bands, &other, &top);
  EXPECT_EQ(other.entries[kFastBandsChannel1 + 9], kFull);
  EXPECT_EQ(other.entries[kFastBandsChannel1 + 8], 0.0f);
  EXPECT_EQ(top.channel[1][142], 0);
  EXPECT_EQ(top.channel[1][255], 127);
}

TEST_F(AudioLevelsTest, ZeroFrameRaisesNothingButRecomputesTheMeans) {
  std::memset(&frame, 127, sizeof frame);
  fold();
  for (int t = 0; t < 10; ++t) decayAudioLevels(&levels);
  AudioLevelTable decayed = levels;
  // Spoil the means: a fold recomputes them from the held band entries.
  for (int i = kFastMeansChannel1; i < kLevelCount; ++i) levels.entries[i] = 5.0f;
  SpectrumFrame zero{};
  foldSpectrumFrame(bands, &levels, &zero);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(levels.entries[i], decayed.entries[i]) << i;
  EXPECT_FLOAT_EQ(levels.entries[kFastMeansBoth], decayed.entries[kFastBandsChannel1]);
  EXPECT_FLOAT_EQ(levels.entries[kSlowMeansChannel0 + 3], decayed.entries[kSlowBandsChannel0]);
}

TEST_F(AudioLevelsTest, FastLevelsReachZeroIn40TicksAndSlowIn120) {
  std::memset(&frame, 127, sizeof frame);
  fold();
  auto fast = [&] { return levels.entries[kFastBandsChannel0 + 3]; };
  auto slow = [&] { return levels.entries[kSlowMeansBoth]; };
  for (int t = 1; t <= 120; ++t) {
    decayAudioLevels(&levels);
    if (t == 39) {
      EXPECT_GT(fast(), 0.0f);
    }
    if (t == 40) {
      for (int i = 0; i < 20; ++i) EXPECT_EQ(levels.entries[i], 0.0f) << i;
      for (int i = 40; i < 52; ++i) EXPECT_EQ(levels.entries[i], 0.0f) << i;
      EXPECT_NEAR(slow(), kFull - 40.0f / 120.0f, 1e-5f);
    }
    if (t == 119) {
      EXPECT_GT(slow(), 0.0f);
    }
  }
  for (int i = 0; i < kLevelCount; ++i) EXPECT_EQ(levels.entries[i], 0.0f) << i;
  EXPECT_EQ(fast(), 0.0f);
}

}  // namespace
}  // namespace mb
