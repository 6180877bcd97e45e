// The pixel writers. Colours arrive biased (see BiasedRgb), so each channel is decoded with integer operations on the
// float's bit pattern: no float-to-integer conversion per pixel.
#include "render/pixel_writers.h"

#include <bit>
#include <cstddef>

namespace mb {

namespace {

constexpr uint32_t kBiasHigh = 0x4F00;  // high half of the float 2^31

PixelLevels levelsOf(const BiasedRgb& colour) {
  return PixelLevels{static_cast<int32_t>(biasedLevel(colour.blue)), static_cast<int32_t>(biasedLevel(colour.green)),
                     static_cast<int32_t>(biasedLevel(colour.red))};
}

// The per-pixel change of a run from level a towards level b: (b - a) / n, rounded toward zero
// as the fixed-point reciprocal q = -65536 / n gives it, so the run never passes b. The product
// needs 64 bits: for n = 1 it reaches 65535 x 65536.
int32_t gradientStep(int32_t a, int32_t b, int32_t q) {
  const int64_t p = static_cast<int64_t>(a - b) * q;
  int64_t step = p >> 16;  // floor of p / 65536
  if (step < 0) step += 1;
  return static_cast<int32_t>(step);
}

// A long run is written in blocks of kBlockPixels pixels (48 bytes, three 16-byte vectors): each
// byte of a block has its level in a 16-bit lane, and a block later every lane has risen by
// kBlockPixels steps of its channel. Wrap-around 16-bit arithmetic gives the exact levels, as no
// level leaves 0..65535 within a run. Returns the pixels written, a multiple of kBlockPixels.
constexpr int32_t kBlockPixels = 16;
constexpr int32_t kBlockBytes = 3 * kBlockPixels;

int32_t writeGradientBlocks(uint8_t* destination, int32_t n, const PixelLevels& from, const PixelLevels& step) {
  const int32_t first[3] = {from.blue, from.green, from.red};
  const int32_t perPixel[3] = {step.blue, step.green, step.red};
  uint16_t lane[kBlockBytes];
  uint16_t laneStep[kBlockBytes];
  for (int32_t j = 0; j < kBlockBytes; ++j) {
    lane[j] = static_cast<uint16_t>(first[j % 3] + (j / 3) * perPixel[j % 3]);
    laneStep[j] = static_cast<uint16_t>(kBlockPixels * perPixel[j % 3]);
  }
  const int32_t blocks = n / kBlockPixels;
  for (int32_t b = 0; b < blocks; ++b, destination += kBlockBytes) {
    for (int32_t j = 0; j < kBlockBytes; ++j) {
      destination[j] = static_cast<uint8_t>(lane[j] >> 8);
      lane[j] = static_cast<uint16_t>(lane[j] + laneStep[j]);
    }
  }
  return blocks * kBlockPixels;
}

}  // namespace

uint32_t biasedLevel(float channel) {
  const uint32_t bits = std::bit_cast<uint32_t>(channel);
  const uint32_t high = bits >> 16;
  if (high < kBiasHigh) return 0;
  if (high == kBiasHigh) return bits & 0xFFFFu;
  return 0xFFFFu;
}

void writePixel(uint8_t* destination, const BiasedRgb* colour) { writePixelLevels(destination, levelsOf(*colour)); }

void writeSolidSpan(uint8_t* destination, int32_t n, const BiasedRgb* colour) {
  const PixelLevels levels = levelsOf(*colour);
  for (int32_t k = 0; k < n; ++k, destination += 3) writePixelLevels(destination, levels);
}

void writeGradientSpan(uint8_t* destination, int32_t n, const BiasedRgb* colours) {
  writeGradientLevels(destination, n, levelsOf(colours[0]), levelsOf(colours[1]));
}

void writeGradientLevels(uint8_t* destination, int32_t n, const PixelLevels& from, const PixelLevels& towards) {
  if (n < 1) return;
  const int32_t q = -65536 / n;
  const PixelLevels step{gradientStep(from.blue, towards.blue, q), gradientStep(from.green, towards.green, q),
                         gradientStep(from.red, towards.red, q)};
  // Setting up the lanes pays off from two blocks on.
  const int32_t done = n >= kBlockPixels * 2 ? writeGradientBlocks(destination, n, from, step) : 0;
  destination += static_cast<ptrdiff_t>(done) * 3;

  // The rest pixel by pixel, red and blue stepped together in one word (red in the high half).
  uint32_t redBlue =
      (static_cast<uint32_t>(from.red + done * step.red) << 16) + static_cast<uint32_t>(from.blue + done * step.blue);
  const uint32_t redBlueStep = (static_cast<uint32_t>(step.red) << 16) + static_cast<uint32_t>(step.blue);
  int32_t green = from.green + done * step.green;
  for (int32_t k = done; k < n; ++k, destination += 3) {
    destination[0] = static_cast<uint8_t>(redBlue >> 8);
    destination[1] = static_cast<uint8_t>(green >> 8);
    destination[2] = static_cast<uint8_t>(redBlue >> 24);
    redBlue += redBlueStep;
    green += step.green;
  }
}

}  // namespace mb
