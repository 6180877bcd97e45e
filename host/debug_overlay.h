// The debug overlay's device context and text, and the six profiling marks.
#pragma once

#include <cstdint>

#include "host/platform.h"

namespace mb {

// Releases the context still held, then takes the window's; true.
bool acquireOverlayDC(WindowHandle window);
void releaseOverlayDC();
// The context held, or null.
DrawContext overlayDC();

void setDebugTextColour(uint8_t red, uint8_t green, uint8_t blue);
// Writes line `line` of overlay text at y = (line + 1) x 16: three black copies around a coloured one.
void drawDebugLine(int32_t line, const char* text, int32_t length);

constexpr int32_t kProfileMarkCount = 6;
// Mark i = the tick count times 1000 (microseconds at millisecond resolution).
void setProfileMark(int32_t i);
// Low 32 bits of mark j minus those of mark i (wrapping).
int32_t getProfileElapsed(int32_t i, int32_t j);

}  // namespace mb
