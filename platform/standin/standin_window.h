// The Linux stand-in's window: presenting a frame copies it here, top row first, as RGB bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace mb {

struct StandinWindow {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3, top row first

  StandinWindow(int32_t w, int32_t h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3) {}
};

}  // namespace mb
