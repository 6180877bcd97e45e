// What the raster stage writes a frame through: the picture's top row, its pitch and three pixel
// writers. The frame buffer that owns the picture lives above the renderer and hands the target
// over through a FrameOutput at the start of every frame.
#pragma once

#include <cstdint>

namespace mb {

// A colour as the pixel writers read it: per channel a float t x 22369622.0 + 2145246720.0 whose
// bit pattern carries the channel's 16-bit level (8.8 fixed point).
struct BiasedRgb {
  float red;
  float green;
  float blue;
};

// Writers of pixels at destination, destination + 3, ...; n is at least 1.
using GradientSpanWriter = void (*)(uint8_t* destination, int32_t n, const BiasedRgb* colours);  // two colours
using SolidSpanWriter = void (*)(uint8_t* destination, int32_t n, const BiasedRgb* colour);
using PixelWriter = void (*)(uint8_t* destination, const BiasedRgb* colour);

struct FrameTarget {
  uint8_t* topRow;        // first byte of the picture's top row
  int32_t bytesPerPixel;  // 3
  int32_t pitch;          // -stride: the next row down lies one stride lower in memory
  GradientSpanWriter gradient;
  SolidSpanWriter solid;
  PixelWriter pixel;
};

// Bytes per memory row of a 24-bit picture `width` pixels wide (rows padded to 4 pixels).
constexpr int32_t frameStride(int32_t width) { return 3 * ((width + 3) & ~3); }

// Where composeFrame writes and shows its picture.
struct FrameOutput {
  // Fills the target of this frame and the picture's size; false when no picture is usable, and
  // the frame is skipped.
  bool (*bind)(FrameTarget* target, int32_t* width, int32_t* height);
  // Shows the picture just written.
  void (*present)();
};

// Installs the output composeFrame uses; null (the start) composes nothing.
void setFrameOutput(const FrameOutput* output);

}  // namespace mb
