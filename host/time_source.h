// The clock that drives every engine call, and the seed source.
#pragma once

#include <cstdint>

namespace mb {

// Takes the clock's base: getCurrentSeconds counts from here. Called at every 'show', when the
// engine is made, so that the seconds start small whatever the system's uptime or the time the
// library has been loaded (a float of the uptime stops resolving the 0.025 s engine tick after
// about six days), and the tick count's wrap after 49.7 days is harmless.
void startClock();

// Moves the base later by `seconds` (whole milliseconds): getCurrentSeconds then reads that much
// less. The host calls it with what the engine's clock moved back by, in the same call.
void moveClockBase(float seconds);

// Seconds since the base (unsigned millisecond difference / 1000), as a 32-bit float.
float getCurrentSeconds();

// The raw millisecond tick count (the engine's random seed).
uint32_t readTickCount();

}  // namespace mb
