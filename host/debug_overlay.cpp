#include "host/debug_overlay.h"

#include "host/time_source.h"

namespace mb {

namespace {

WindowHandle gOverlayWindow = nullptr;
DrawContext gOverlayDC = nullptr;
uint32_t gDebugTextColour = 0;
int64_t gProfileMarks[kProfileMarkCount] = {};

bool validMark(int32_t i) { return i >= 0 && i < kProfileMarkCount; }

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

void setProfileMark(int32_t i) {
  if (!validMark(i)) return;
  gProfileMarks[i] = static_cast<int64_t>(static_cast<double>(readTickCount()) * 1000.0);
}

int32_t getProfileElapsed(int32_t i, int32_t j) {
  if (!validMark(i) || !validMark(j)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(gProfileMarks[j]) - static_cast<uint32_t>(gProfileMarks[i]));
}

}  // namespace mb
