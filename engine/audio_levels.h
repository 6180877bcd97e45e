// Spectrum analysis: the player's spectrum folds into ten bands per channel whose peak-held
// levels, with a fast and a slow fall, make up the AudioLevelTable that the visuals read.
#pragma once

#include "base/types.h"

namespace mb {

struct EngineContext;

constexpr int32_t kSpectrumValues = 256;  // values used per channel
constexpr int32_t kBandCount = 10;
constexpr int32_t kLevelCount = 64;

// 512 bytes: 256 values of channel 0 (the player's first), then 256 of channel 1.
struct SpectrumFrame {
  uint8_t channel[2][kSpectrumValues];
};
static_assert(sizeof(SpectrumFrame) == 512);

struct SpectrumBands {
  int32_t bandEnds[kBandCount];   // last spectrum value of each band (inclusive)
  float bandWeights[kBandCount];  // 1 / (band width x 128)
};

// Entry groups of the table (each of ten bands, or four means: all, low, middle, high).
enum AudioLevelIndex : int32_t {
  kFastBandsChannel1 = 0,
  kFastBandsChannel0 = 10,
  kSlowBandsChannel1 = 20,
  kSlowBandsChannel0 = 30,
  kFastMeansChannel1 = 40,
  kFastMeansChannel0 = 44,
  kFastMeansBoth = 48,
  kSlowMeansChannel1 = 52,
  kSlowMeansChannel0 = 56,
  kSlowMeansBoth = 60,
};

struct AudioLevelTable {
  float entries[kLevelCount];  // each 0 or more, at most 127/128
};

void initSpectrumBands(SpectrumBands* bands);
// Clamps the frame's values above 127 to 127 in place, raises the held band levels and
// recomputes the 24 means.
void foldSpectrumFrame(const SpectrumBands& bands, AudioLevelTable* levels, SpectrumFrame* frame);
// One tick's fall: 0.025 for fast entries, 1/120 for slow ones, never below 0.
void decayAudioLevels(AudioLevelTable* levels);

// Entry index 0..63 of the context's table; 0 for any other index.
float audioLevel(const EngineContext* context, int32_t index);

}  // namespace mb
