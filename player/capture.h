// Pictures read back from windows, and BMP files of them: single captures and a contact sheet.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace player {

// A picture read back from a window, top row first, BGR.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;
};

// width x height pixels of the window's client area from its origin.
Picture captureClient(HWND window, int width, int height);
// The whole window as it is on the screen, redrawn first.
Picture captureWindow(HWND window);

// The engine's debug lines lie above this row; below it only the composed picture is seen.
constexpr int kBelowDebugLines = 96;
// Pixels that are not black in the rows from firstRow down.
int nonBlackPixels(const Picture& picture, int firstRow = 0);

// A 24-bit BMP file; false when it could not be written.
bool writeBmp(const std::string& path, const Picture& picture);
// The captured frames in rows of four, each scaled into a cell half the size of the first frame
// (frames captured after the window grew are scaled down further, not cut), and below them the
// pictures to be seen at their own size (the options dialog) side by side.
Picture contactSheet(const std::vector<Picture>& pictures, const std::vector<Picture>& fullSize);

}  // namespace player
