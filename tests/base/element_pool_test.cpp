#include "base/element_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace mb {
namespace {

struct Element {
  void* link;
  int payload[3];
};

class ElementPoolTest : public ::testing::Test {
 protected:
  void build(int count) {
    storage.assign(static_cast<size_t>(count), Element{});
    buildFreeList(&head, storage.data(), sizeof(Element), count);
  }
  int freeCount() const {
    int n = 0;
    for (void* e = head; e; e = elementLink(e)) ++n;
    return n;
  }
  std::vector<Element> storage;
  void* head = nullptr;
};

TEST_F(ElementPoolTest, FreeListLinksEveryElementInOrder) {
  build(4);
  EXPECT_EQ(head, &storage[0]);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(storage[i].link, &storage[i + 1]);
  EXPECT_EQ(storage[3].link, nullptr);

  build(1);
  EXPECT_EQ(head, &storage[0]);
  EXPECT_EQ(storage[0].link, nullptr);
}

TEST_F(ElementPoolTest, QuotaExhaustionAndRefill) {
  build(10);
  ElementQuota quota{3, &head};
  void* a = takeElement(&quota);
  void* b = takeElement(&quota);
  void* c = takeElement(&quota);
  EXPECT_TRUE(a && b && c);
  EXPECT_EQ(takeElement(&quota), nullptr);
  EXPECT_EQ(quota.remaining, 0);

  returnElement(&quota, b);
  EXPECT_EQ(takeElement(&quota), b);  // last returned, first taken
  EXPECT_EQ(takeElement(&quota), nullptr);
}

TEST_F(ElementPoolTest, ChainReturnAddsItsLengthAndComesBackFirst) {
  build(10);
  ElementQuota quota{5, &head};
  void* chain[5];
  for (void*& e : chain) e = takeElement(&quota);
  for (int i = 0; i < 4; ++i) elementLink(chain[i]) = chain[i + 1];
  elementLink(chain[4]) = nullptr;

  returnElementChain(&quota, chain[0]);
  EXPECT_EQ(quota.remaining, 5);
  EXPECT_EQ(freeCount(), 10);
  EXPECT_EQ(takeElement(&quota), chain[0]);

  returnElementChain(&quota, nullptr);
  EXPECT_EQ(quota.remaining, 4);
}

TEST_F(ElementPoolTest, FreePlusHeldStaysTotalUnderRandomTraffic) {
  const int total = 64;
  build(total);
  ElementQuota quotas[3] = {{20, &head}, {30, &head}, {14, &head}};
  std::vector<void*> held[3];
  uint32_t state = 99;
  for (int step = 0; step < 5000; ++step) {
    state = state * 1103515245u + 12345u;
    const int q = static_cast<int>((state >> 16) % 3);
    const bool take = ((state >> 8) & 3) != 0 || held[q].empty();
    if (take) {
      if (void* e = takeElement(&quotas[q])) held[q].push_back(e);
    } else if ((state >> 4) & 1) {
      returnElement(&quotas[q], held[q].back());
      held[q].pop_back();
    } else {
      // Return everything this instance holds as one chain.
      for (size_t i = 0; i + 1 < held[q].size(); ++i) elementLink(held[q][i]) = held[q][i + 1];
      elementLink(held[q].back()) = nullptr;
      returnElementChain(&quotas[q], held[q].front());
      held[q].clear();
    }
    int heldCount = 0;
    for (int i = 0; i < 3; ++i) {
      heldCount += static_cast<int>(held[i].size());
      ASSERT_EQ(quotas[i].remaining + static_cast<int>(held[i].size()), i == 0 ? 20 : i == 1 ? 30 : 14);
    }
    ASSERT_EQ(freeCount() + heldCount, total);
  }
  std::set<void*> distinct;
  for (auto& h : held) distinct.insert(h.begin(), h.end());
  for (void* e = head; e; e = elementLink(e)) distinct.insert(e);
  EXPECT_EQ(static_cast<int>(distinct.size()), total);
}

}  // namespace
}  // namespace mb
