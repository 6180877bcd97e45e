// The pixel writers and the FrameTarget through which the raster stage reaches them. Colours
// arrive biased (see BiasedRgb), so each channel is decoded with integer operations on the float's
// bit pattern: no float-to-integer conversion per pixel.
#include <bit>
#include <cstddef>

#include "host/frame_buffer.h"

namespace mb {

namespace {

constexpr uint32_t kBiasHigh = 0x4F00;  // high half of the float 2^31

FrameTarget gTarget = {nullptr, 3, 0, writeGradientSpan, writeSolidSpan, writePixel};

struct Levels {
  int32_t blue;
  int32_t green;
  int32_t red;
};

Levels levelsOf(const BiasedRgb& colour) {
  return Levels{static_cast<int32_t>(biasedLevel(colour.blue)), static_cast<int32_t>(biasedLevel(colour.green)),
                static_cast<int32_t>(biasedLevel(colour.red))};
}

void store(uint8_t* destination, const Levels& levels) {
  destination[0] = static_cast<uint8_t>(levels.blue >> 8);
  destination[1] = static_cast<uint8_t>(levels.green >> 8);
  destination[2] = static_cast<uint8_t>(levels.red >> 8);
}

// The per-pixel change of a run of n pixels from level a towards level b: (b - a) / n, rounded
// toward zero as the fixed-point reciprocal gives it, so the run never passes b. The product
// needs 64 bits: for n = 1 it reaches 65535 x 65536.
int32_t gradientStep(int32_t a, int32_t b, int32_t n) {
  const int64_t q = -65536 / n;
  const int64_t p = static_cast<int64_t>(a - b) * q;
  int64_t step = p >> 16;  // floor of p / 65536
  if (step < 0) step += 1;
  return static_cast<int32_t>(step);
}

}  // namespace

uint32_t biasedLevel(float channel) {
  const uint32_t bits = std::bit_cast<uint32_t>(channel);
  const uint32_t high = bits >> 16;
  if (high < kBiasHigh) return 0;
  if (high == kBiasHigh) return bits & 0xFFFFu;
  return 0xFFFFu;
}

void writePixel(uint8_t* destination, const BiasedRgb* colour) { store(destination, levelsOf(*colour)); }

void writeSolidSpan(uint8_t* destination, int32_t n, const BiasedRgb* colour) {
  const Levels levels = levelsOf(*colour);
  for (int32_t k = 0; k < n; ++k, destination += 3) store(destination, levels);
}

void writeGradientSpan(uint8_t* destination, int32_t n, const BiasedRgb* colours) {
  if (n < 1) return;
  Levels levels = levelsOf(colours[0]);
  const Levels towards = levelsOf(colours[1]);
  const Levels step{gradientStep(levels.blue, towards.blue, n), gradientStep(levels.green, towards.green, n),
                    gradientStep(levels.red, towards.red, n)};
  for (int32_t k = 0; k < n; ++k, destination += 3) {
    store(destination, levels);
    levels.blue += step.blue;
    levels.green += step.green;
    levels.red += step.red;
  }
}

bool bindFrameTarget() {
  const FrameSurface surface = currentFrameSurface();
  if (!surface.pixels || surface.width < 1 || surface.height < 1 || surface.stride < 3 * surface.width) {
    gTarget.topRow = nullptr;
    gTarget.pitch = 0;
    return false;
  }
  gTarget.topRow = surface.pixels + static_cast<size_t>(surface.height - 1) * static_cast<size_t>(surface.stride);
  gTarget.bytesPerPixel = 3;
  gTarget.pitch = -surface.stride;
  return true;
}

const FrameTarget& frameTarget() { return gTarget; }

}  // namespace mb
