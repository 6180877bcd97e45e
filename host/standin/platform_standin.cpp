// Linux side of the platform seam: the C heap and a monotonic millisecond clock.
#include <cstdlib>
#include <ctime>

#include "host/platform.h"

namespace mb {

void* platformAllocateZeroed(uint32_t bytes) { return std::calloc(1, bytes ? bytes : 1); }

void platformFree(void* block) { std::free(block); }

uint32_t platformTickCount() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

}  // namespace mb
