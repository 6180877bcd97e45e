// The class table of every edition and the element-pool totals the engine computes from it.
#include "visuals/class_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/text.h"
#include "engine/context.h"

namespace mb {
namespace {

TEST(ClassTableTest, EveryEditionHasTheCommonClassesItsOwnVisualAndAnEmptyIndex18) {
  const ClassTable first = editionClassTable(0);
  for (int32_t edition = 0; edition < kEditionCount; ++edition) {
    SCOPED_TRACE(edition);
    const ClassTable table = editionClassTable(edition);
    for (int32_t index = 0; index < kClassCount; ++index) {
      if (index != kEditionVisualClass) {
        EXPECT_EQ(table[index], first[index]) << "index " << index;
      }
    }
    ASSERT_NE(table[kEditionVisualClass], nullptr);
    for (int32_t other = 0; other < edition; ++other)
      EXPECT_NE(table[kEditionVisualClass], editionClassTable(other)[kEditionVisualClass]) << other;
    EXPECT_EQ(table[kEmptyClass], nullptr);
  }
  EXPECT_EQ(editionClassTable(kEditionCount)[kEditionVisualClass], nullptr);
}

// The pool holds the largest request's elements, as many as all requests of the edition ask for,
// computed afresh each time.
TEST(ClassTableTest, PoolTotalsCoverEveryRequestOfTheEdition) {
  for (int32_t edition = 0; edition < kEditionCount; ++edition) {
    SCOPED_TRACE(edition);
    const ClassTable table = editionClassTable(edition);
    int32_t count = 0;
    int32_t size = 0;
    for (const VisualClass* c : table) {
      for (int32_t k = 0; c && c->requests && k < c->requestCount; ++k) {
        count += c->requests[k].elementCount;
        size = std::max(size, c->requests[k].elementSize);
      }
    }
    sizeElementPool(table);
    const ElementPoolTotals once = poolTotals;
    sizeElementPool(table);
    EXPECT_EQ(poolTotals.poolElementCount, once.poolElementCount);
    EXPECT_EQ(poolTotals.poolElementCount, count);
    EXPECT_GE(poolTotals.poolElementSize, size);
    EXPECT_EQ(poolTotals.poolBytes, poolTotals.poolElementCount * poolTotals.poolElementSize);
    for (int32_t index = 0; index < kClassCount; ++index) EXPECT_EQ(classRegistry[index], table[index]);
  }
  sizeElementPool(editionClassTable(editionIndex()));
}

}  // namespace
}  // namespace mb
