#include "base/alloc_tree.h"

#include "base/platform.h"

namespace mb {

AllocNode* allocNodeCreate() {
  auto* node = static_cast<AllocNode*>(allocateGlobalBlock(sizeof(AllocNode)));
  return allocNodeZero(node);
}

AllocNode* allocNodeZero(AllocNode* node) {
  if (node) *node = AllocNode{};
  return node;
}

AllocNode* allocNodeUnlink(AllocNode* node) {
  if (AllocNode* owner = node->owner) {
    if (!node->prevSibling) owner->container.firstChild = node->nextSibling;
    if (!node->nextSibling) owner->container.lastChild = node->prevSibling;
    node->owner = nullptr;
  }
  if (node->prevSibling) node->prevSibling->nextSibling = node->nextSibling;
  if (node->nextSibling) node->nextSibling->prevSibling = node->prevSibling;
  node->nextSibling = node->prevSibling = nullptr;
  return node;
}

AllocNode* allocNodeAppendChild(AllocNode* container, AllocNode* node) {
  allocNodeUnlink(node);
  if (AllocNode* last = container->container.lastChild) {
    last->nextSibling = node;
    node->prevSibling = last;
  } else {
    container->container.firstChild = node;
  }
  container->container.lastChild = node;
  node->owner = container;
  return node;
}

void* allocNodeAttachBlock(AllocNode* node, int32_t kind, int32_t size) {
  allocNodeClear(node);
  if (size != 0) {
    void* block = allocateGlobalBlock(static_cast<uint32_t>(size));
    if (!block) return nullptr;  // the node stays an empty container
    node->data.block = block;
    node->data.blockSize = size;
  }
  node->kind = kind;
  return node->data.block;
}

void* allocNodeData(const AllocNode* node) { return node->kind != 0 ? node->data.block : nullptr; }

void allocNodeClear(AllocNode* node) {
  if (node->kind != 0) {
    if (node->data.block) freeGlobalBlock(node->data.block);
    node->kind = 0;
    node->data.blockSize = 0;
    node->data.block = nullptr;
    node->container.lastChild = nullptr;  // both union words are now those of an empty container
    node->container.firstChild = nullptr;
    return;
  }
  while (AllocNode* child = node->container.firstChild) allocNodeFree(child);
}

void allocNodeFree(AllocNode* node) {
  allocNodeUnlink(node);
  allocNodeClear(node);
  freeGlobalBlock(node);
}

}  // namespace mb
