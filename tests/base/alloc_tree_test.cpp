#include "base/alloc_tree.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/test_support.h"

namespace mb {
namespace {

// Walks a container's child list both ways and checks the links agree.
std::vector<AllocNode*> children(const AllocNode* container) {
  std::vector<AllocNode*> forward;
  for (AllocNode* n = container->container.firstChild; n; n = n->nextSibling) {
    EXPECT_EQ(n->owner, container);
    forward.push_back(n);
  }
  std::vector<AllocNode*> backward;
  for (AllocNode* n = container->container.lastChild; n; n = n->prevSibling) backward.insert(backward.begin(), n);
  EXPECT_EQ(forward, backward);
  return forward;
}

AllocNode* addChild(AllocNode* container) { return allocNodeAppendChild(container, allocNodeCreate()); }

TEST(AllocTree, FreeingASubtreeFreesEveryNodeAndBlock) {
  test::CountingAllocator counter;
  AllocNode* root = allocNodeCreate();
  AllocNode* parent = addChild(root);
  AllocNode* keep = addChild(root);
  AllocNode* a = addChild(parent);
  AllocNode* middle = addChild(parent);
  AllocNode* c = addChild(parent);
  ASSERT_NE(allocNodeAttachBlock(a, 1, 10), nullptr);
  ASSERT_NE(allocNodeAttachBlock(c, 1, 7), nullptr);
  ASSERT_NE(allocNodeAttachBlock(addChild(middle), 1, 3), nullptr);
  addChild(middle);
  const int before = counter.live();

  allocNodeFree(parent);  // parent, a, middle, c and middle's two children, plus two blocks
  EXPECT_EQ(before - counter.live(), 6 + 3);
  EXPECT_EQ(children(root), std::vector<AllocNode*>{keep});

  allocNodeFree(root);
  EXPECT_EQ(counter.live(), 0);
}

TEST(AllocTree, AttachBlock) {
  test::CountingAllocator counter;
  AllocNode* node = allocNodeCreate();

  // Size 0: no block, but the node takes the kind.
  EXPECT_EQ(allocNodeAttachBlock(node, 1, 0), nullptr);
  EXPECT_EQ(node->kind, 1);
  EXPECT_EQ(allocNodeData(node), nullptr);

  // A block is zero-filled and its size rounded up to four bytes by the host allocator.
  auto* bytes = static_cast<unsigned char*>(allocNodeAttachBlock(node, 1, 6));
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(counter.lastSize(), 8u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[i], 0);
  EXPECT_EQ(allocNodeData(node), bytes);
  EXPECT_EQ(node->data.blockSize, 6);

  // Attaching to a container with children frees the children first.
  AllocNode* container = allocNodeCreate();
  addChild(container);
  allocNodeAttachBlock(addChild(container), 1, 4);
  const int live = counter.live();
  ASSERT_NE(allocNodeAttachBlock(container, 1, 4), nullptr);
  EXPECT_EQ(counter.live(), live - 3 + 1);

  allocNodeFree(node);
  allocNodeFree(container);
  EXPECT_EQ(counter.live(), 0);
}

TEST(AllocTree, FailedAttachLeavesAnEmptyContainer) {
  test::CountingAllocator counter;
  AllocNode* node = allocNodeCreate();
  ASSERT_NE(allocNodeAttachBlock(node, 1, 16), nullptr);
  counter.failAt(counter.allocations() + 1);
  EXPECT_EQ(allocNodeAttachBlock(node, 1, 32), nullptr);
  EXPECT_EQ(node->kind, 0);
  EXPECT_EQ(node->container.firstChild, nullptr);
  EXPECT_EQ(node->container.lastChild, nullptr);
  EXPECT_EQ(allocNodeData(node), nullptr);
  allocNodeFree(node);
  EXPECT_EQ(counter.live(), 0);
}

TEST(AllocTree, FailedCreateGivesNull) {
  test::CountingAllocator counter(1);
  EXPECT_EQ(allocNodeCreate(), nullptr);
  EXPECT_EQ(allocNodeZero(nullptr), nullptr);
}

TEST(AllocTree, AppendMovesANodeBetweenContainers) {
  test::CountingAllocator counter;
  AllocNode* left = allocNodeCreate();
  AllocNode* right = allocNodeCreate();
  AllocNode* l1 = addChild(left);
  AllocNode* l2 = addChild(left);
  AllocNode* l3 = addChild(left);
  AllocNode* r1 = addChild(right);

  allocNodeAppendChild(right, l2);  // from the middle
  EXPECT_EQ(children(left), (std::vector<AllocNode*>{l1, l3}));
  EXPECT_EQ(children(right), (std::vector<AllocNode*>{r1, l2}));

  allocNodeAppendChild(right, l1);  // from the front
  allocNodeAppendChild(right, l3);  // the last one
  EXPECT_TRUE(children(left).empty());
  EXPECT_EQ(left->container.lastChild, nullptr);
  EXPECT_EQ(children(right), (std::vector<AllocNode*>{r1, l2, l1, l3}));

  allocNodeAppendChild(right, r1);  // within the same container: to the end
  EXPECT_EQ(children(right), (std::vector<AllocNode*>{l2, l1, l3, r1}));

  allocNodeFree(left);
  allocNodeFree(right);
  EXPECT_EQ(counter.live(), 0);
}

TEST(AllocTree, RandomTreeIsFreedCompletelyFromTheRoot) {
  test::CountingAllocator counter;
  AllocNode* root = allocNodeCreate();
  std::vector<AllocNode*> containers{root};
  uint32_t state = 12345;
  auto next = [&state](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int i = 0; i < 300; ++i) {
    AllocNode* parent = containers[next(static_cast<uint32_t>(containers.size()))];
    AllocNode* node = addChild(parent);
    if (next(2)) {
      allocNodeAttachBlock(node, 1, static_cast<int32_t>(1 + next(64)));
    } else {
      containers.push_back(node);
    }
  }
  allocNodeFree(root);
  EXPECT_EQ(counter.live(), 0);
}

}  // namespace
}  // namespace mb
