// Test help for the classes on the emitter ring: a ring clock set so that an emitter's local time
// at the next tick is exactly the time wanted.
#pragma once

#include <cmath>

#include "visuals/edition/emitter_ring.h"

namespace mb::test {

// Sets the emitter's phase to 0 and the ring's cycle to the float that the next tick's clock step
// takes to t exactly; false when no float near t - one tick does.
inline bool setNextLocalTime(EmitterRing* ring, BurstEmitter* emitter, float t) {
  emitter->phase = 0.0f;
  float cycle = t - 0.025f;
  for (int i = 0; i < 64; ++i) {
    const float next = advanceRingCycle(cycle);
    if (next == t) {
      ring->cycle = cycle;
      return true;
    }
    cycle = std::nextafter(cycle, next < t ? 1000.0f : -1000.0f);
  }
  return false;
}

}  // namespace mb::test
