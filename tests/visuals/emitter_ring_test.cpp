#include "visuals/edition/emitter_ring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/alloc_tree.h"
#include "base/element_pool.h"
#include "base/math_tables.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "render/scene.h"

namespace mb {
namespace {

// The ring burst field's values.
constexpr EmitterRingValues kRingValues = {
    42,   46,       false,    80.8f, 82.0f, {0.00025f, 0.00025f, 1.0f / 2400.0f}, 91.0, 50000.0f, 60000.0f,
    1.0f, 80000.0f, 80000.0f, 0.8f,  1};

TEST(EmitterRingTest, WindowRisesHoldsAndFalls) {
  struct Case {
    float t;
    float w;
  };
  const Case cases[] = {{0.0f, 0.0f},  {80.8f, 0.0f}, {81.4f, 0.5f},  {82.0f, 1.0f}, {82.5f, 1.0f},
                        {97.0f, 1.0f}, {98.5f, 0.5f}, {100.0f, 0.0f}, {50.0f, 0.0f}};
  for (const Case& k : cases) EXPECT_NEAR(emitterWindow(k.t, 80.8f, 82.0f), k.w, 1e-5f) << "t " << k.t;
  EXPECT_EQ(emitterWindow(100.0f, 80.8f, 82.0f), 0.0f);
  EXPECT_EQ(emitterWindow(80.8f, 80.8f, 82.0f), 0.0f);
}

TEST(EmitterRingTest, EnergyFollowsLevelTimesWindow) {
  EXPECT_EQ(emitterEnergy(0.0f, 1.0f), 0.0f);
  EXPECT_EQ(emitterEnergy(1.0f, 1.0f), 1.0f);
  EXPECT_EQ(emitterEnergy(0.5f, 1.0f), 0.75f);
  EXPECT_EQ(emitterEnergy(1.0f, 0.5f), 0.75f);
  EXPECT_EQ(emitterEnergy(1.0f, 0.0f), 0.0f);
}

TEST(EmitterRingTest, SetUpDrawsAnglesThenSignsPerEmitter) {
  EmitterRing ring{};
  initMathTables(5);
  setUpRingEmitters(&ring, kRingValues);
  initMathTables(5);
  const BinaryAngle a = turnsToAngleWrapped(0.00025f);
  const BinaryAngle c = turnsToAngleWrapped(1.0f / 2400.0f);
  for (int32_t i = 0; i < kRingEmitterCount; ++i) {
    const BurstEmitter& e = ring.emitters[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.colour, i % 6);
    EXPECT_EQ(e.levelIndex, i % 2 == 0 ? 42 : 46);
    EXPECT_EQ(e.phase, static_cast<float>(i) * 5.5555553f);
    EXPECT_EQ(e.angleA, randomAngle());
    EXPECT_EQ(e.angleB, randomAngle());
    EXPECT_EQ(e.angleC, randomAngle());
    EXPECT_EQ(static_cast<BinaryAngle>(e.speedA), randomChance(0.5f) ? a : 0u - a);
    EXPECT_EQ(static_cast<BinaryAngle>(e.speedB), randomChance(0.5f) ? a : 0u - a);
    EXPECT_EQ(static_cast<BinaryAngle>(e.speedC), randomChance(0.5f) ? c : 0u - c);
    EXPECT_EQ(e.pending, 0);
    EXPECT_EQ(e.row, nullptr);
  }
}

// Once the ring's seconds reach 2048 they move back 1024 s, and every emitter's last release with
// them; both moves are exact, so the intervals measured on the clock stay as they were.
TEST(EmitterRingTest, ClockMovesBackWithTheReleaseStampsOnceItReaches2048Seconds) {
  EmitterRing ring{};
  const float stamps[3] = {2047.5f, 2040.0f, 0.0f};
  auto place = [&](float now) {
    ring.now = now;
    for (int32_t i = 0; i < kRingEmitterCount; ++i) ring.emitters[i].lastRelease = stamps[i % 3];
  };
  place(2047.95f);
  EXPECT_EQ(advanceRingClock(&ring), 0.0f);  // 2047.975: not yet
  EXPECT_EQ(ring.now, 2047.95f + 0.025f);
  for (int32_t i = 0; i < kRingEmitterCount; ++i) EXPECT_EQ(ring.emitters[i].lastRelease, stamps[i % 3]);

  place(2047.99f);
  const float cycle = ring.cycle;
  EXPECT_EQ(advanceRingClock(&ring), 1024.0f);
  EXPECT_EQ(ring.now, (2047.99f + 0.025f) - 1024.0f);
  EXPECT_EQ(ring.cycle, advanceRingCycle(cycle));  // the 100-second ring clock wraps on its own
  for (int32_t i = 0; i < kRingEmitterCount; ++i) EXPECT_EQ(ring.emitters[i].lastRelease, stamps[i % 3] - 1024.0f);
}

TEST(EmitterRingTest, ClockWrapsAndEmittersAdoptRowsBelowTheirValue) {
  EmitterRing ring{};
  ring.cycle = 99.99f;
  advanceRingClock(&ring);
  EXPECT_NEAR(ring.cycle, 0.015f, 1e-4f);
  EXPECT_EQ(ring.now, 0.025f);

  // Emitter 17 (phase 94.4) is inside its window at cycle 0; emitter 0 is at t = cycle.
  initMathTables(1);
  setUpRingEmitters(&ring, kRingValues);
  static const int kRowA = 0, kRowB = 0;
  setRingMode(&ring, &kRowA);
  BurstEmitter& late = ring.emitters[17];
  BurstEmitter& early = ring.emitters[0];
  const BinaryAngle angleA = late.angleA;
  ring.cycle = 0.0f;
  advanceRingEmitter(&late, ring.cycle, kRingValues, ring.currentRow);   // t = 94.4: keeps waiting
  advanceRingEmitter(&early, ring.cycle, kRingValues, ring.currentRow);  // t = 0: adopts
  EXPECT_EQ(late.angleA, angleA + static_cast<BinaryAngle>(late.speedA));
  EXPECT_EQ(late.pending, 1);
  EXPECT_EQ(late.row, nullptr);
  EXPECT_EQ(late.intensity, 1.0f);
  EXPECT_EQ(early.pending, 0);
  EXPECT_EQ(early.row, &kRowA);
  EXPECT_EQ(early.intensity, 0.0f);
  // After the ring clock wraps past emitter 17's 100, its t is below 91 and it adopts.
  setRingMode(&ring, &kRowB);
  ring.cycle = 6.0f;  // t = 0.44
  advanceRingEmitter(&late, ring.cycle, kRingValues, ring.currentRow);
  EXPECT_EQ(late.row, &kRowB);
  EXPECT_EQ(late.pending, 0);
}

TEST(EmitterRingTest, PositionUsesAngleBForYAndMarkersFollowTheWindow) {
  BurstEmitter e{};
  e.angleA = 0x40000000u;  // a quarter turn: sine 1
  e.angleB = 0;            // sine 0, cosine 1
  e.angleC = 0xC0000000u;  // three quarters: sine -1
  float p[3];
  emitterPosition(e, kRingValues, p);
  // Table sines are taken half a step into each entry: within 30 of the exact values here.
  EXPECT_NEAR(p[0], 50000.0f, 30.0f);
  EXPECT_NEAR(p[1], 110000.0f, 30.0f);  // (P1 + P2) cos B: angle A's cosine (0 here) takes no part
  EXPECT_NEAR(p[2], 0.0f, 30.0f);

  SceneNode marker{}, halo{};
  e.marker = &marker;
  e.halo = &halo;
  e.intensity = 0.001f;
  marker.opacity = halo.opacity = 1.0f;
  updateRingMarker(&e, kRingValues, 12.5f, p, 1.0f, 1.0f);
  EXPECT_EQ(marker.opacity, 0.0f);
  EXPECT_EQ(halo.opacity, 0.0f);
  EXPECT_EQ(e.lastRelease, 12.5f);
  EXPECT_EQ(marker.x, 0.0f);  // not moved
  e.intensity = 0.5f;
  updateRingMarker(&e, kRingValues, 13.0f, p, 0.5f, 1.0f);
  EXPECT_EQ(e.lastRelease, 12.5f);
  EXPECT_EQ(marker.x, p[0]);
  EXPECT_EQ(halo.y, p[1]);
  EXPECT_FLOAT_EQ(marker.opacity, 0.4f);
  EXPECT_FLOAT_EQ(marker.scale, 0.75f * 6.0f + 1.5f);
  EXPECT_FLOAT_EQ(halo.opacity, 0.25f);
  EXPECT_EQ(halo.scale, 0.0f);  // the halo's scale is left alone
}

TEST(EmitterRingTest, RingDirectionsStartAQuarterTurnOn) {
  struct Case {
    BinaryAngle burst;
    int32_t n, k;
    BinaryAngle angle;
  };
  const Case cases[] = {
      {0, 4, 0, 0x40000000u}, {0, 4, 1, 0x80000000u}, {0, 4, 3, 0x00000000u}, {0xC0000000u, 2, 1, 0x80000000u}};
  for (const Case& k : cases) EXPECT_EQ(ringDirectionAngle(k.burst, k.n, k.k), k.angle) << k.n << " " << k.k;
  float x, y;
  ringDirection(0, 4, 1, &x, &y);
  EXPECT_NEAR(x, 0.0f, 1e-3f);
  EXPECT_NEAR(y, -1.0f, 1e-3f);
}

// An object: a record, a top node and one child node from the pool.
struct TestObject {
  BurstObject links;
  SceneNode* top;
};

class BurstObjectTest : public ::testing::Test {
 protected:
  static constexpr int32_t kElements = 8;
  void SetUp() override {
    storage_.resize(kElements * sizeof(SceneNode) / sizeof(std::max_align_t) + kElements);
    buildFreeList(&poolHead_, storage_.data(), sizeof(SceneNode), kElements);
    quota_ = ElementQuota{kElements - 1, &poolHead_};  // one element more in the pool than the quota
  }
  // Takes record, top and child; null when the quota ran out.
  TestObject* make(EmitterRing* ring, SceneNode** group) {
    void* e[3];
    if (!takeObjectElements(&quota_, e, 3)) return nullptr;
    auto* object = static_cast<TestObject*>(e[0]);
    object->top = static_cast<SceneNode*>(e[1]);
    initSceneNode(object->top, kTransformTranslate);
    auto* child = static_cast<SceneNode*>(e[2]);
    initSceneNode(child, kTransformTranslate);
    linkNodeAtHead(group, object->top);
    linkNodeAtHead(&object->top->firstChild, child);
    linkBurstObject(ring, &object->links);
    return object;
  }
  int32_t poolSize() const {
    int32_t n = 0;
    for (void* e = poolHead_; e; e = elementLink(e)) ++n;
    return n;
  }

  std::vector<std::max_align_t> storage_;
  void* poolHead_ = nullptr;
  ElementQuota quota_{};
};

SceneNode* topOf(BurstObject* record) { return reinterpret_cast<TestObject*>(record)->top; }

TEST_F(BurstObjectTest, FailedTakesGiveBackAndRemovalKeepsTheLists) {
  EmitterRing ring{};
  SceneNode* group = nullptr;
  TestObject* first = make(&ring, &group);
  TestObject* second = make(&ring, &group);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(quota_.remaining, 1);
  // The third object gets one element of its three: that one goes back.
  EXPECT_EQ(make(&ring, &group), nullptr);
  EXPECT_EQ(quota_.remaining, 1);
  EXPECT_EQ(poolSize(), 2);

  EXPECT_EQ(ring.objects, &second->links);
  EXPECT_EQ(second->links.next, &first->links);
  EXPECT_EQ(first->links.backLink, &second->links.next);
  EXPECT_EQ(group, second->top);

  // Removing the head updates the list head and the group through the backLinks.
  removeBurstObject(&quota_, &second->links, second->top);
  EXPECT_EQ(ring.objects, &first->links);
  EXPECT_EQ(first->links.backLink, &ring.objects);
  EXPECT_EQ(group, first->top);
  EXPECT_EQ(first->top->backLink, &group);
  EXPECT_EQ(quota_.remaining, 4);

  TestObject* third = make(&ring, &group);
  ASSERT_NE(third, nullptr);
  destroyBurstObjects(&ring, &quota_, topOf);
  EXPECT_EQ(ring.objects, nullptr);
  EXPECT_EQ(group, nullptr);
  EXPECT_EQ(quota_.remaining, kElements - 1);
  EXPECT_EQ(poolSize(), kElements);
}

TEST(EmitterRingTest, StandardViewAndColourLists) {
  auto context = std::make_unique<EngineContext>();
  runColourSchemeSelection(context->colourAnimators, 0);
  AllocNode* root = allocNodeCreate();
  SceneView* view = newRingView(root, 0.0f, 0.0f, -120000.0f);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->projectionDistance, 100.0f);
  EXPECT_EQ(view->light, fixedMaterial(3));
  EXPECT_NEAR(view->lightDirection[0], -3.0f / std::sqrt(50.0f), 1e-6f);
  EXPECT_NEAR(view->lightDirection[1], 4.0f / std::sqrt(50.0f), 1e-6f);
  EXPECT_EQ(view->camera[2], -120000.0f);
  MaterialList* lists[kRingColourListCount];
  ASSERT_TRUE(buildRingColourLists(root, context.get(), 2, lists));
  for (int32_t k = 0; k < kRingColourListCount; ++k) {
    EXPECT_EQ(lists[k]->materialCount, 2);
    EXPECT_EQ(lists[k]->entry(0), &context->colourAnimators[2][0][k].material);
    EXPECT_EQ(lists[k]->entry(1), fixedMaterial(0));
  }
  allocNodeFree(root);
}

}  // namespace
}  // namespace mb
