// Pictures as PNG files, to look at what the renderer draws: 8-bit RGB, top row first, stored
// without compression (no library needed, so the i686 test programs can write them too).
#pragma once

#include <cstdint>
#include <string>

namespace mb {

// Writes width x height pixels of rgb (three bytes red, green, blue per pixel, rowBytes bytes per
// row, top row first), each pixel as zoom x zoom pixels. False when the file cannot be written.
bool writePngFile(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb, int32_t rowBytes,
                  int32_t zoom = 1);

}  // namespace mb
