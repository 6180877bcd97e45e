// The element pool: one free list of equal-size elements shared by all class instances of an
// engine context. Instances take and return elements only through their ElementQuota.
// A free element's first word links to the next free element; chains link the same way.
#pragma once

#include "base/types.h"

namespace mb {

struct ElementQuota {
  int32_t remaining;  // elements the instance may still take
  void** pool;        // the context's poolHead
};

void buildFreeList(void** head, void* storage, size_t elementSize, int32_t count);
void pushElementChain(void** head, void* first, void* last);
void pushElement(void** head, void* element);
void* popElement(void** head);

void* takeElement(ElementQuota* quota);
void returnElement(ElementQuota* quota, void* element);
void returnElementChain(ElementQuota* quota, void* first);

// The link word of an element (its first pointer-sized word).
inline void*& elementLink(void* element) { return *static_cast<void**>(element); }

}  // namespace mb
