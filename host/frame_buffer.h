// The frame buffer: the off-screen 24-bit bottom-up picture the renderer writes every frame into,
// and its presentation in the player's window.
//
// Memory row 0 is the picture's bottom row; each row is `stride` bytes (3 x the width rounded up to
// a multiple of 4 pixels), a pixel three bytes blue, green, red. The renderer finds the pixels and
// the writers through the FrameTarget that bindFrameTarget publishes at the start of every frame.
#pragma once

#include <cstdint>

#include "base/platform.h"
#include "render/frame_target.h"

namespace mb {

// A drawing rectangle in the window's client coordinates.
struct DrawRect {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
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

// Publishes the FrameTarget for the current bitmap, with the standard pixel writers; false (and
// nothing to write to) when there is no usable bitmap.
bool bindFrameTarget();
const FrameTarget& frameTarget();

// The frame buffer as the renderer's output (bindFrameTarget and presentFrame).
const FrameOutput& frameBufferOutput();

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

}  // namespace mb
