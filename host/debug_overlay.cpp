#include "host/debug_overlay.h"

namespace mb {

namespace {

WindowHandle gOverlayWindow = nullptr;
DrawContext gOverlayDC = nullptr;
uint32_t gDebugTextColour = 0;

}  // namespace

bool acquireOverlayDC(WindowHandle window) {
  releaseOverlayDC();
  gOverlayWindow = window;
  gOverlayDC = platform().acquireWindowContext(window);
  return true;
}

void releaseOverlayDC() {
  if (!gOverlayDC) return;
  platform().releaseWindowContext(gOverlayWindow, gOverlayDC);
  gOverlayDC = nullptr;
}

DrawContext overlayDC() { return gOverlayDC; }

void setDebugTextColour(uint8_t red, uint8_t green, uint8_t blue) {
  gDebugTextColour = static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 | static_cast<uint32_t>(blue) << 16;
}

void drawDebugLine(int32_t line, const char* text, int32_t length) {
  if (!gOverlayDC || !text || text[0] == '\0' || length <= 0) return;
  const int32_t y = (line + 1) * 16;
  const PlatformServices& p = platform();
  p.drawText(gOverlayDC, 19, y + 1, 0, text, length);
  p.drawText(gOverlayDC, 17, y, 0, text, length);
  p.drawText(gOverlayDC, 19, y - 1, 0, text, length);
  p.drawText(gOverlayDC, 18, y, gDebugTextColour, text, length);
}

}  // namespace mb
