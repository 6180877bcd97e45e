#include "engine/audio_levels.h"

#include "engine/context.h"

namespace mb {

namespace {

constexpr float kFastFall = 0.025f;
constexpr float kSlowFall = 1.0f / 120.0f;

// The means of one group of ten band entries: all ten, low 0-2, middle 3-6, high 7-9.
void meansOfChannel(float* out, const float* bands) {
  float all = 0.0f, low = 0.0f, middle = 0.0f, high = 0.0f;
  for (int j = 0; j < 10; ++j) all += bands[j];
  for (int j = 0; j < 3; ++j) low += bands[j];
  for (int j = 3; j < 7; ++j) middle += bands[j];
  for (int j = 7; j < 10; ++j) high += bands[j];
  out[0] = all * 0.1f;
  out[1] = low * (1.0f / 3.0f);
  out[2] = middle * 0.25f;
  out[3] = high * (1.0f / 3.0f);
}

// The same four means over both channels' band entries a and b (twenty, six, eight, six values).
void meansOfBoth(float* out, const float* a, const float* b) {
  float all = 0.0f, low = 0.0f, middle = 0.0f, high = 0.0f;
  for (int j = 0; j < 10; ++j) all += a[j];
  for (int j = 0; j < 10; ++j) all += b[j];
  for (int j = 0; j < 3; ++j) low += a[j];
  for (int j = 0; j < 3; ++j) low += b[j];
  for (int j = 3; j < 7; ++j) middle += a[j];
  for (int j = 3; j < 7; ++j) middle += b[j];
  for (int j = 7; j < 10; ++j) high += a[j];
  for (int j = 7; j < 10; ++j) high += b[j];
  out[0] = all * 0.05f;
  out[1] = low * (1.0f / 6.0f);
  out[2] = middle * 0.125f;
  out[3] = high * (1.0f / 6.0f);
}

void fall(float* entry, float amount) {
  const float v = *entry - amount;
  *entry = v < 0.0f ? 0.0f : v;
}

}  // namespace

void initSpectrumBands(SpectrumBands* bands) {
  // The first nine ends are 0.5572789 x 2^k truncated; the last band takes the rest.
  for (int k = 0; k < kBandCount - 1; ++k) {
    bands->bandEnds[k] = static_cast<int32_t>(0.5572789f * static_cast<float>(1 << k));
  }
  bands->bandEnds[kBandCount - 1] = kSpectrumValues - 1;
  for (int j = 0; j < kBandCount; ++j) {
    const int32_t width = bands->bandEnds[j] - (j == 0 ? -1 : bands->bandEnds[j - 1]);
    bands->bandWeights[j] = static_cast<float>(1.0 / (width * 128.0));
  }
}

void foldSpectrumFrame(const SpectrumBands& bands, AudioLevelTable* levels, SpectrumFrame* frame) {
  float* e = levels->entries;
  int32_t first = 0;
  for (int j = 0; j < kBandCount; ++j) {
    int32_t sum0 = 0, sum1 = 0;
    const int32_t last = bands.bandEnds[j] < kSpectrumValues - 1 ? bands.bandEnds[j] : kSpectrumValues - 1;
    for (int32_t i = first; i <= last; ++i) {
      uint8_t& v0 = frame->channel[0][i];
      uint8_t& v1 = frame->channel[1][i];
      if (v0 > 127) v0 = 127;
      if (v1 > 127) v1 = 127;
      sum0 += v0;
      sum1 += v1;
    }
    first = last + 1;
    const float level1 = static_cast<float>(sum1) * bands.bandWeights[j];
    const float level0 = static_cast<float>(sum0) * bands.bandWeights[j];
    if (level1 > e[kFastBandsChannel1 + j]) e[kFastBandsChannel1 + j] = level1;
    if (level1 > e[kSlowBandsChannel1 + j]) e[kSlowBandsChannel1 + j] = level1;
    if (level0 > e[kFastBandsChannel0 + j]) e[kFastBandsChannel0 + j] = level0;
    if (level0 > e[kSlowBandsChannel0 + j]) e[kSlowBandsChannel0 + j] = level0;
  }
  for (int i = kFastMeansChannel1; i < kLevelCount; ++i) e[i] = 0.0f;
  meansOfChannel(e + kFastMeansChannel1, e + kFastBandsChannel1);
  meansOfChannel(e + kFastMeansChannel0, e + kFastBandsChannel0);
  meansOfBoth(e + kFastMeansBoth, e + kFastBandsChannel1, e + kFastBandsChannel0);
  meansOfChannel(e + kSlowMeansChannel1, e + kSlowBandsChannel1);
  meansOfChannel(e + kSlowMeansChannel0, e + kSlowBandsChannel0);
  meansOfBoth(e + kSlowMeansBoth, e + kSlowBandsChannel1, e + kSlowBandsChannel0);
}

void decayAudioLevels(AudioLevelTable* levels) {
  float* e = levels->entries;
  for (int i = 0; i < kBandCount; ++i) {
    fall(&e[kFastBandsChannel1 + i], kFastFall);
    fall(&e[kFastBandsChannel0 + i], kFastFall);
    fall(&e[kSlowBandsChannel1 + i], kSlowFall);
    fall(&e[kSlowBandsChannel0 + i], kSlowFall);
  }
  for (int i = kFastMeansChannel1; i < kSlowMeansChannel1; ++i) fall(&e[i], kFastFall);
  for (int i = kSlowMeansChannel1; i < kLevelCount; ++i) fall(&e[i], kSlowFall);
}

float audioLevel(const EngineContext* context, int32_t index) {
  if (!context || index < 0 || index >= kLevelCount) return 0.0f;
  return context->levels.entries[index];
}

}  // namespace mb
