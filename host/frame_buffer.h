// The frame buffer: the off-screen 24-bit bottom-up picture the renderer writes every frame into,
// and its presentation in the player's window.
//
// Memory row 0 is the picture's bottom row; each row is `stride` bytes (3 x the width rounded up to
// a multiple of 4 pixels), a pixel three bytes blue, green, red. The renderer finds the pixels and
// the writers through the FrameTarget that bindFrameTarget publishes at the start of every frame.
#pragma once

#include <cstdint>

#include "host/platform.h"

namespace mb {

// A drawing rectangle in the window's client coordinates.
struct DrawRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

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

// What the raster stage writes through.
struct FrameTarget {
  uint8_t* topRow;        // first byte of the picture's top row
  int32_t bytesPerPixel;  // 3
  int32_t pitch;          // -stride: the next row down lies one stride lower in memory
  GradientSpanWriter gradient;
  SolidSpanWriter solid;
  PixelWriter pixel;
};

// The current bitmap. pixels is null when no bitmap is usable (none made, or the last creation
// failed); a frame is then skipped.
struct FrameSurface {
  uint8_t* pixels;  // memory row 0 = bottom row
  int32_t width;    // of the picture, in pixels
  int32_t height;
  int32_t stride;  // bytes per memory row
};
FrameSurface currentFrameSurface();

// Publishes the FrameTarget for the current bitmap; false (and nothing to write to) when there is
// no usable bitmap. Defined with the pixel writers.
bool bindFrameTarget();
const FrameTarget& frameTarget();

// The pixel writers the FrameTarget publishes. Each writes blue, green, red at destination,
// destination + 3, ... and never reads the destination.
void writeGradientSpan(uint8_t* destination, int32_t n, const BiasedRgb* colours);  // colours[0] towards colours[1]
void writeSolidSpan(uint8_t* destination, int32_t n, const BiasedRgb* colour);
void writePixel(uint8_t* destination, const BiasedRgb* colour);

// The 16-bit level (8.8 fixed point) a biased channel carries: 0 below 2^31, the float's low 16
// bits up to 2^31 + 2^24, 0xFFFF above (and for any negative float or NaN). The byte is level >> 8.
uint32_t biasedLevel(float channel);

// Makes the bitmap for the rectangle and takes the window and rectangle for presenting. The same
// size keeps the bitmap and its picture; a new size makes a new black one. True when a bitmap of the
// rectangle's size exists afterwards. A failure leaves no bitmap, and the next call tries again.
bool createFrameBuffer(WindowHandle window, const DrawRect& rect);
// Deletes the font context, the bitmap and the memory context.
void releaseFrameBuffer();
// Copies the picture into the window at the drawing rectangle; nothing without a bitmap.
void presentFrame();

// The memory context the song font is selected into, made with the first bitmap and kept until
// releaseFrameBuffer; null while none exists.
DrawContext fontDC();

// Bytes per memory row for a picture `width` pixels wide.
constexpr int32_t frameStride(int32_t width) { return 3 * ((width + 3) & ~3); }

}  // namespace mb
