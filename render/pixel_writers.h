// The standard pixel writers: 24-bit pixels, three bytes blue, green, red, from biased colours.
// Each writes at destination, destination + 3, ... and never reads the destination.
#pragma once

#include <cstdint>

#include "render/frame_target.h"

namespace mb {

void writeGradientSpan(uint8_t* destination, int32_t n, const BiasedRgb* colours);  // colours[0] towards colours[1]
void writeSolidSpan(uint8_t* destination, int32_t n, const BiasedRgb* colour);
void writePixel(uint8_t* destination, const BiasedRgb* colour);

// The 16-bit level (8.8 fixed point) a biased channel carries: 0 below 2^31, the float's low 16
// bits up to 2^31 + 2^24, 0xFFFF above (and for any negative float or NaN). The byte is level >> 8.
uint32_t biasedLevel(float channel);

// A pixel's three 16-bit levels (the byte is level >> 8).
struct PixelLevels {
  int32_t blue;
  int32_t green;
  int32_t red;
};

// The writers on levels: what writeGradientSpan and writePixel write for colours of these levels.
void writeGradientLevels(uint8_t* destination, int32_t n, const PixelLevels& from, const PixelLevels& towards);
inline void writePixelLevels(uint8_t* destination, const PixelLevels& levels) {
  destination[0] = static_cast<uint8_t>(levels.blue >> 8);
  destination[1] = static_cast<uint8_t>(levels.green >> 8);
  destination[2] = static_cast<uint8_t>(levels.red >> 8);
}

// A target over a picture whose top row starts at topRow, with the standard writers.
inline FrameTarget pixelFrameTarget(uint8_t* topRow, int32_t pitch) {
  return FrameTarget{topRow, 3, pitch, writeGradientSpan, writeSolidSpan, writePixel};
}

}  // namespace mb
