#include "base/element_pool.h"

namespace mb {

void buildFreeList(void** head, void* storage, size_t elementSize, int32_t count) {
  auto* bytes = static_cast<unsigned char*>(storage);
  if (count <= 0) {
    *head = nullptr;
    return;
  }
  *head = bytes;
  for (int32_t i = 0; i < count; ++i) {
    void* element = bytes + static_cast<size_t>(i) * elementSize;
    elementLink(element) = i + 1 < count ? bytes + static_cast<size_t>(i + 1) * elementSize : nullptr;
  }
}

void pushElementChain(void** head, void* first, void* last) {
  elementLink(last) = *head;
  *head = first;
}

void pushElement(void** head, void* element) {
  elementLink(element) = *head;
  *head = element;
}

void* popElement(void** head) {
  void* element = *head;
  *head = elementLink(element);
  return element;
}

void* takeElement(ElementQuota* quota) {
  if (quota->remaining == 0) return nullptr;
  quota->remaining -= 1;
  return popElement(quota->pool);
}

void returnElement(ElementQuota* quota, void* element) {
  pushElement(quota->pool, element);
  quota->remaining += 1;
}

void returnElementChain(ElementQuota* quota, void* first) {
  if (!first) return;
  int32_t count = 1;
  void* last = first;
  while (void* next = elementLink(last)) {
    last = next;
    ++count;
  }
  pushElementChain(quota->pool, first, last);
  quota->remaining += count;
}

}  // namespace mb
