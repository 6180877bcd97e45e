#include "tests/test_support.h"

namespace mb::test {

namespace {

int gLive = 0;
int gAllocations = 0;
int gFailAt = 0;
uint32_t gLastSize = 0;

void* countingAllocate(uint32_t bytes) {
  ++gAllocations;
  gLastSize = bytes;
  if (gFailAt != 0 && gAllocations == gFailAt) return nullptr;
  void* block = platformAllocateZeroed(bytes);
  if (block) ++gLive;
  return block;
}

void countingRelease(void* block) {
  --gLive;
  platformFree(block);
}

const BlockAllocator kCounting = {countingAllocate, countingRelease};

}  // namespace

CountingAllocator::CountingAllocator(int failAt) {
  gLive = 0;
  gAllocations = 0;
  gFailAt = failAt;
  gLastSize = 0;
  setBlockAllocator(&kCounting);
}

CountingAllocator::~CountingAllocator() { setBlockAllocator(nullptr); }

int CountingAllocator::live() const { return gLive; }
int CountingAllocator::allocations() const { return gAllocations; }
uint32_t CountingAllocator::lastSize() const { return gLastSize; }
void CountingAllocator::failAt(int n) { gFailAt = n; }

uint64_t fnv1a(const void* data, size_t bytes, uint64_t hash) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < bytes; ++i) {
    hash ^= p[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace mb::test
