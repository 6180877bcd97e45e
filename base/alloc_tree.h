// The allocation tree: every long-lived block of an engine context is owned by an AllocNode.
// A container owns its children; a block node owns one zero-filled block. Freeing a node frees
// its whole subtree.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode {
  AllocNode* owner;
  AllocNode* nextSibling;
  AllocNode* prevSibling;
  int32_t kind;  // 0 container, non-zero block node (the engine's records use 1)
  union {
    struct {
      AllocNode* firstChild;
      AllocNode* lastChild;
    } container;
    struct {
      int32_t blockSize;
      void* block;
    } data;
  };
};

AllocNode* allocNodeCreate();
AllocNode* allocNodeZero(AllocNode* node);
AllocNode* allocNodeAppendChild(AllocNode* container, AllocNode* node);
AllocNode* allocNodeUnlink(AllocNode* node);
void* allocNodeAttachBlock(AllocNode* node, int32_t kind, int32_t size);
void* allocNodeData(const AllocNode* node);
void allocNodeClear(AllocNode* node);
void allocNodeFree(AllocNode* node);

}  // namespace mb
