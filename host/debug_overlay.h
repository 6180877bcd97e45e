// The debug overlay's device context and its text.
#pragma once

#include <cstdint>

#include "base/platform.h"

namespace mb {

// Releases the context still held, then takes the window's; true.
bool acquireOverlayDC(WindowHandle window);
void releaseOverlayDC();
// The context held, or null.
DrawContext overlayDC();

void setDebugTextColour(uint8_t red, uint8_t green, uint8_t blue);
// Writes line `line` of overlay text at y = (line + 1) x 16: three black copies around a coloured one.
void drawDebugLine(int32_t line, const char* text, int32_t length);

}  // namespace mb
