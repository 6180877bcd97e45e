// The clock that drives every engine call, and the seed source.
#pragma once

#include <cstdint>

namespace mb {

// Takes the clock's base: getCurrentSeconds counts from here. Called when the plug-in state is
// created, so the seconds stay small (a float of system uptime stops resolving the 0.025 s engine
// tick after about six days) and the tick count's wrap after 49.7 days is harmless.
void startClock();

// Seconds since the base (unsigned millisecond difference / 1000), as a 32-bit float.
float getCurrentSeconds();

// The raw millisecond tick count (the engine's random seed).
uint32_t readTickCount();

}  // namespace mb
