// Test helpers shared by every suite.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/platform.h"

namespace mb::test {

// A block allocator that counts live blocks and fails the allocation whose number is failAt
// (counting from 1; 0 never fails). Installed for the lifetime of the object.
class CountingAllocator {
 public:
  explicit CountingAllocator(int failAt = 0);
  ~CountingAllocator();
  CountingAllocator(const CountingAllocator&) = delete;
  CountingAllocator& operator=(const CountingAllocator&) = delete;

  int live() const;         // blocks allocated and not yet freed
  int allocations() const;  // allocations attempted
  uint32_t lastSize() const;
  void failAt(int n);
};

// FNV-1a over bytes, for hashes that the native and the i686 builds must agree on.
uint64_t fnv1a(const void* data, size_t bytes, uint64_t hash = 14695981039346656037ull);

}  // namespace mb::test
