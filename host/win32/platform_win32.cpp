// Windows side of the platform seam: the global heap and the system tick count.
#include <windows.h>

#include "host/platform.h"

namespace mb {

void* platformAllocateZeroed(uint32_t bytes) { return GlobalAlloc(GPTR, bytes); }

void platformFree(void* block) { GlobalFree(static_cast<HGLOBAL>(block)); }

uint32_t platformTickCount() { return GetTickCount(); }

}  // namespace mb
