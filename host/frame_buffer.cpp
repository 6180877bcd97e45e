#include "host/frame_buffer.h"

#include <cstddef>
#include <cstring>

#include "render/pixel_writers.h"

namespace mb {

namespace {

struct FrameBufferState {
  WindowHandle window;
  DrawRect rect;
  int32_t width;  // of the bitmap that exists; 0 while none does
  int32_t height;
  DrawContext memoryContext;
  BitmapHandle bitmap;
  BitmapHandle previousBitmap;
  uint8_t* pixels;
  int32_t stride;
  DrawContext fontContext;
};

FrameBufferState gFrame = {};
FrameTarget gTarget = pixelFrameTarget(nullptr, 0);

void deleteBitmapAndContext() {
  const PlatformServices& p = platform();
  if (gFrame.memoryContext) {
    if (gFrame.bitmap) p.deleteBitmap(gFrame.memoryContext, gFrame.bitmap, gFrame.previousBitmap);
    p.deleteMemoryContext(gFrame.memoryContext);
  }
  gFrame.memoryContext = nullptr;
  gFrame.bitmap = nullptr;
  gFrame.previousBitmap = nullptr;
  gFrame.pixels = nullptr;
  gFrame.stride = 0;
  gFrame.width = 0;
  gFrame.height = 0;
}

}  // namespace

FrameSurface currentFrameSurface() {
  if (!gFrame.pixels) return FrameSurface{nullptr, 0, 0, 0};
  return FrameSurface{gFrame.pixels, gFrame.width, gFrame.height, gFrame.stride};
}

bool createFrameBuffer(WindowHandle window, const DrawRect& rect) {
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  gFrame.window = window;
  gFrame.rect = rect;
  if (gFrame.pixels && width == gFrame.width && height == gFrame.height) return true;

  deleteBitmapAndContext();
  if (width <= 0 || height <= 0) return false;

  const PlatformServices& p = platform();
  gFrame.memoryContext = p.createMemoryContext(window);
  if (!gFrame.memoryContext) return false;
  if (!gFrame.fontContext) gFrame.fontContext = p.createMemoryContext(window);

  uint8_t* pixels = nullptr;
  BitmapHandle previous = nullptr;
  BitmapHandle bitmap = p.createBitmap(gFrame.memoryContext, (width + 3) & ~3, height, &pixels, &previous);
  if (!bitmap || !pixels) {
    if (bitmap) p.deleteBitmap(gFrame.memoryContext, bitmap, previous);
    return false;
  }
  gFrame.bitmap = bitmap;
  gFrame.previousBitmap = previous;
  gFrame.pixels = pixels;
  gFrame.stride = frameStride(width);
  gFrame.width = width;
  gFrame.height = height;
  std::memset(pixels, 0, static_cast<size_t>(gFrame.stride) * static_cast<size_t>(height));
  return true;
}

void releaseFrameBuffer() {
  if (gFrame.fontContext) {
    platform().deleteMemoryContext(gFrame.fontContext);
    gFrame.fontContext = nullptr;
  }
  deleteBitmapAndContext();
}

void presentFrame() {
  if (!gFrame.pixels) return;
  platform().present(gFrame.window, gFrame.memoryContext, gFrame.rect.left, gFrame.rect.top, gFrame.width,
                     gFrame.height);
}

DrawContext fontDC() { return gFrame.fontContext; }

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

const FrameOutput& frameBufferOutput() {
  static const FrameOutput kOutput = {[](FrameTarget* target, int32_t* width, int32_t* height) {
                                        if (!bindFrameTarget()) return false;
                                        *target = gTarget;
                                        *width = gFrame.width;
                                        *height = gFrame.height;
                                        return true;
                                      },
                                      presentFrame};
  return kOutput;
}

}  // namespace mb
