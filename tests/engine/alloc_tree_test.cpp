#include "engine/alloc_tree.h"

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace mb {
namespace {

TEST(AllocTree, Smoke) {
  test::CountingAllocator counter;
  AllocNode* root = allocNodeCreate();
  ASSERT_NE(root, nullptr);
  allocNodeFree(root);
  EXPECT_EQ(counter.live(), 0);
}

}  // namespace
}  // namespace mb
