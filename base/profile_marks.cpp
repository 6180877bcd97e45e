#include "base/profile_marks.h"

#include "base/platform.h"

namespace mb {

namespace {

int64_t gProfileMarks[kProfileMarkCount] = {};

bool validMark(int32_t i) { return i >= 0 && i < kProfileMarkCount; }

}  // namespace

void setProfileMark(int32_t i) {
  if (!validMark(i)) return;
  gProfileMarks[i] = static_cast<int64_t>(static_cast<double>(platform().tickCount()) * 1000.0);
}

int32_t getProfileElapsed(int32_t i, int32_t j) {
  if (!validMark(i) || !validMark(j)) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(gProfileMarks[j]) - static_cast<uint32_t>(gProfileMarks[i]));
}

}  // namespace mb
