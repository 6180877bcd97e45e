// The six profiling marks: points in time the tick loop and the frame set, and their differences,
// which the engine's profiling overlay shows.
#pragma once

#include <cstdint>

namespace mb {

enum ProfileMark : int32_t {
  kMarkTickStart = 0,
  kMarkTickEnd = 1,
  kMarkDrawStart = 2,     // before prepareFrame and the draws
  kMarkComposeStart = 3,  // after the draws, before composition
  kMarkComposeEnd = 4,
  kMarkOverlay = 5,  // when the overlay was last drawn
};
constexpr int32_t kProfileMarkCount = 6;

// Mark i = the platform's tick count times 1000 (microseconds at millisecond resolution); marks
// outside the six are ignored.
void setProfileMark(int32_t i);
// Low 32 bits of mark j minus those of mark i (wrapping); 0 for marks outside the six.
int32_t getProfileElapsed(int32_t i, int32_t j);

}  // namespace mb
