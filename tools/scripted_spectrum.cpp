#include "tools/scripted_spectrum.h"

#include <cmath>
#include <cstdint>

namespace mb {

void scriptedSpectrum(int tick, SpectrumFrame* frame) {
  for (int channel = 0; channel < 2; ++channel) {
    const double t = (tick - 2 * channel) * 0.025;
    const double beat = std::exp(-8.0 * std::fmod(t < 0 ? 0 : t, 0.5));
    const double sweep = 40.0 + 30.0 * std::sin(t * 0.7);
    for (int i = 0; i < kSpectrumValues; ++i) {
      double v = 0.0;
      if (i < 12) v += 230.0 * beat;
      v += 150.0 * std::exp(-((i - sweep) * (i - sweep)) / 60.0);
      v += 25.0 * (0.5 + 0.5 * std::sin(i * 0.9 + t * 13.0)) * (i > 150);
      frame->channel[channel][i] = static_cast<uint8_t>(v > 255.0 ? 255.0 : v);
    }
  }
}

void loudSpectrum(int tick, SpectrumFrame* frame) {
  scriptedSpectrum(tick, frame);
  const double t = tick * 0.025;
  const double beat = std::exp(-6.0 * std::fmod(t, 0.4));
  for (auto& channel : frame->channel) {
    for (int i = 0; i < kSpectrumValues; ++i) {
      const double v = 255.0 * beat * (0.6 + 0.4 * std::sin(i * 0.05 + t));
      if (v > channel[i]) channel[i] = static_cast<uint8_t>(v);
    }
  }
}

}  // namespace mb
