// The platform seam: the few operations of the operating system that the host needs.
// host/win32 implements them with the Windows API; host/standin implements them on Linux for the
// native tests and tools. Everything above this line is platform-free.
#pragma once

#include <cstdint>

namespace mb {

// Zero-filled memory from the system's global heap; null when the system refuses.
void* platformAllocateZeroed(uint32_t bytes);
void platformFree(void* block);

// The system's millisecond tick count (unsigned, wraps after about 49.7 days).
uint32_t platformTickCount();

// The host's zero-filled block allocator (size rounded up to a multiple of four bytes).
void* allocateGlobalBlock(uint32_t size);
void freeGlobalBlock(void* block);

// Replaces the allocator behind allocateGlobalBlock/freeGlobalBlock (tests count and fail
// allocations with it); null restores the platform's.
struct BlockAllocator {
  void* (*allocate)(uint32_t bytes);
  void (*release)(void* block);
};
void setBlockAllocator(const BlockAllocator* allocator);

}  // namespace mb
