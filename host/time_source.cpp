#include "host/time_source.h"

#include "base/platform.h"

namespace mb {

namespace {
uint32_t gClockBase = 0;
}  // namespace

void startClock() { gClockBase = platform().tickCount(); }

void moveClockBase(float seconds) {
  if (!(seconds > 0.0f)) return;
  gClockBase += static_cast<uint32_t>(static_cast<double>(seconds) * 1000.0);
}

float getCurrentSeconds() {
  const uint32_t elapsed = platform().tickCount() - gClockBase;
  return static_cast<float>(static_cast<double>(elapsed) / 1000.0);
}

uint32_t readTickCount() { return platform().tickCount(); }

}  // namespace mb
