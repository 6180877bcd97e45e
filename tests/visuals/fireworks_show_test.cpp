#include "visuals/edition/fireworks_show.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/element_pool.h"
#include "base/math_tables.h"
#include "base/text.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "engine/visual_class.h"
#include "render/arena.h"
#include "render/geometry.h"
#include "render/renderer.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/edition/fireworks_show_internal.h"

namespace mb {
namespace {

// What one drawn shape received, with the view and the group angles as they stood during its
// render.
struct FireworkEmission {
  const RenderLayer* layer;
  float camera[3];
  float projectionDistance;
  BinaryAngle tiltZ, tiltX, groupY;
};

std::vector<FireworkEmission> gEmissions;
const FireworksShow* gObserved = nullptr;

EmitResult recordShape(const ShapeContext& c) {
  const FireworksShow* f = gObserved;
  gEmissions.push_back(FireworkEmission{c.view->layer,
                                        {f->view->camera[0], f->view->camera[1], f->view->camera[2]},
                                        f->view->projectionDistance,
                                        f->tilt->angleZ,
                                        f->tilt->angleX,
                                        f->particleGroup->angleY});
  return kEmitContinue;
}

const ShapeEmitters kRecordingEmitters = {recordShape, recordShape, recordShape};

// Elements in a pool of their own, as many as the class asks for.
std::vector<FireworkParticle*> listOf(FireworkParticle* head) {
  std::vector<FireworkParticle*> out;
  for (FireworkParticle* p = head; p; p = static_cast<FireworkParticle*>(p->next)) out.push_back(p);
  return out;
}

float length3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

// A fireworks show in a zero-filled block on a zero context with the basic colours, seeded
// tables, its own element pool and chosen audio levels; renderView records instead of
// rasterising.
class FireworksShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(3);
    runColourSchemeSelection(context_->colourAnimators, 0);
    arena_.resize(kRenderArenaSize);
    initRenderer(arena_.data(), arena_.size());
    setViewportForPicture(640, 480);
    setShapeEmitters(&kRecordingEmitters);
    block_ = test::zeroedBlock(sizeof(FireworksShow));
    ASSERT_TRUE(fireworksShowCreate(show(), context_.get(), pool_.quota(), 0));
    gObserved = show();
  }
  void TearDown() override {
    fireworksShowDestroy(show());
    EXPECT_EQ(pool_.quota()->remaining, kFireworksElementCount);
    EXPECT_EQ(pool_.freeElements(), kFireworksElementCount);
    setShapeEmitters(nullptr);
    gEmissions.clear();
    gObserved = nullptr;
  }

  FireworksShow* show() { return static_cast<FireworksShow*>(static_cast<void*>(block_.data())); }
  void setLevels(float level) {
    context_->levels.entries[kFireworksEvenLevel] = level;
    context_->levels.entries[kFireworksOddLevel] = level;
  }
  void step(int32_t ticks = 1) {
    for (int32_t i = 0; i < ticks; ++i) fireworksShowStep(show());
  }
  std::vector<FireworkParticle*> live() { return listOf(static_cast<FireworkParticle*>(show()->ring.objects)); }
  // One burst into a list of its own.
  std::vector<FireworkParticle*> spawn(const BurstSpec& burstSpec, float energy, FireworkParticle** list) {
    *list = nullptr;
    spawnBurst(show(), list, burstSpec, 100.0f, 200.0f, 300.0f, energy);
    return listOf(*list);
  }
  // Gives a spawned list back to the pool.
  void release(FireworkParticle* list) {
    for (FireworkParticle* p = list; p;) {
      auto* next = static_cast<FireworkParticle*>(p->next);
      linkBurstObject(&show()->ring, p);
      p = next;
    }
    destroyBurstObjects(&show()->ring, pool_.quota(),
                        [](BurstObject* r) { return static_cast<FireworkParticle*>(r)->node; });
  }

  std::unique_ptr<EngineContext> context_ = std::make_unique<EngineContext>();
  test::TestElementPool pool_{kFireworksElementSize, kFireworksElementCount};
  std::vector<unsigned char> arena_;
  std::vector<std::max_align_t> block_;
};

TEST(FireworkTablesTest, KindsAndPlanAsWritten) {
  const ParticleKind* kinds = fireworkKinds();
  struct EndCase {
    int32_t kind, end;
    BurstSpec burstSpec;
  };
  const EndCase ends[] = {
      {0, 0, {57, 260, kBurstSphere, 2700, 300}},
      {5, 2, {116, 1, kBurstStill, 6, 0}},
      {6, 2, {117, 1, kBurstStill, 6, 0}},
      {13, 0, {70, 80, kBurstSphere, 3500, 400}},
      {20, 0, {63, 24, kBurstRing, 2000, 100}},
      {20, 2, {122, 1, kBurstStill, 4, 0}},
      {27, 2, {117, 1, kBurstStill, 7, 0}},
      {28, 0, {85, 10, kBurstCone, 600, 300}},
      {41, 0, {84, 10, kBurstCone, 600, 300}},
      {41, 2, {116, 1, kBurstStill, 2, 0}},
      {42, 0, {63, 120, kBurstSphere, 2400, 50}},
      {42, 1, {88, 40, kBurstSphere, 800, 50}},
      {49, 1, {88, 40, kBurstSphere, 800, 50}},
      {49, 0, {61, 120, kBurstSphere, 2400, 50}},
      {50, 0, {57, 15, kBurstSphere, 2000, 100}},
      {56, 2, {122, 1, kBurstStill, 4, 0}},
      {0, 1, {123, 0, 0, 0, 0}},
      {57, 0, {123, 0, 0, 0, 0}},
      {63, 9, {105, 1, kBurstSphere, 50, 0}},    // end 9 stands for trail1
      {64, 10, {110, 1, kBurstSphere, 100, 0}},  // end 10 stands for trail2
      {85, 9, {107, 1, kBurstSphere, 50, 0}},
  };
  for (const EndCase& c : ends) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " burst " << c.end);
    const ParticleKind& k = kinds[c.kind];
    const BurstSpec& s = c.end == 9 ? k.trail1 : c.end == 10 ? k.trail2 : k.end[c.end];
    EXPECT_EQ(s.kind, c.burstSpec.kind);
    EXPECT_EQ(s.count, c.burstSpec.count);
    EXPECT_EQ(s.mode, c.burstSpec.mode);
    EXPECT_EQ(s.speed, c.burstSpec.speed);
    EXPECT_EQ(s.speedRange, c.burstSpec.speedRange);
  }
  struct KindCase {
    int32_t kind;
    float times[4];
    int32_t colour1, colour2, shape;
    float gravity, drag;
    TrailTimer timer1, timer2;
  };
  const KindCase cases[] = {
      {57, {0.5f, 1.0f, 1.2f, 4.5f}, 1, 0, 0, 7.0f, 0.978f, {0.05f, 0.15f, 0.2f}, {0, 0, 0}},
      {70, {0.0f, 0.5f, 4.0f, 6.0f}, 1, 6, 0, 15.0f, 0.975f, {0.05f, 0.2f, 0.2f}, {0.02f, 1.8f, 1.5f}},
      {74, {0.0f, 0.15f, 2.5f, 4.0f}, 1, 3, 0, 5.0f, 0.975f, {0.02f, 0.05f, 0.15f}, {0, 0, 0}},
      {80, {0.0f, 0.5f, 3.0f, 3.5f}, 2, 2, 0, 5.0f, 0.99f, {0.05f, 0.1f, 0.2f}, {0.02f, 0.4f, 1.0f}},
      {98, {0.1f, 0.5f, 1.2f, 2.5f}, 0, 6, 0, 7.5f, 0.96f, {0, 0, 0}, {0, 0, 0}},
      {105, {0.0f, 0.3f, 0.4f, 0.8f}, 6, 6, 1, 5.0f, 0.95f, {0, 0, 0}, {0, 0, 0}},
      {106, {0.0f, 0.0f, 1.2f, 2.0f}, 1, 1, 1, 5.0f, 0.95f, {0, 0, 0}, {0, 0, 0}},
      {107, {0.0f, 0.4f, 1.4f, 3.4f}, 1, 1, 1, 3.0f, 0.96f, {0, 0, 0}, {0, 0, 0}},
      {108, {0.0f, 0.4f, 1.4f, 3.4f}, 0, 0, 1, 3.0f, 0.96f, {0, 0, 0}, {0, 0, 0}},
      {112, {0.0f, 0.1f, 0.35f, 0.5f}, 3, 3, 2, 2.0f, 0.95f, {0, 0, 0}, {0, 0, 0}},
      {122, {0.0f, 0.0f, 0.2f, 1.5f}, 6, 6, 3, 0.0f, 0.0f, {0, 0, 0}, {0, 0, 0}},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    const ParticleKind& k = kinds[c.kind];
    EXPECT_EQ(k.fadeInStart, c.times[0]);
    EXPECT_EQ(k.fadeInEnd, c.times[1]);
    EXPECT_EQ(k.fadeOutStart, c.times[2]);
    EXPECT_EQ(k.lifeEnd, c.times[3]);
    EXPECT_EQ(k.colour1, c.colour1);
    EXPECT_EQ(k.colour2, c.colour2);
    EXPECT_EQ(k.shape, c.shape);
    EXPECT_EQ(k.gravity, c.gravity);
    EXPECT_EQ(k.drag, c.drag);
    EXPECT_EQ(k.trail1Timer.max, c.timer1.max);
    EXPECT_EQ(k.trail1Timer.extra, c.timer1.extra);
    EXPECT_EQ(k.trail2Timer.min, c.timer2.min);
    EXPECT_EQ(k.trail2Timer.max, c.timer2.max);
  }
  for (int32_t i = 0; i < kFireworkRecipeCount; ++i) EXPECT_EQ(kinds[i].shape, kFireworkRecipeShape) << i;

  const LaunchPlanRow* plan = launchPlan();
  struct PlanCase {
    int32_t row, colour;
    float min, max;
    int32_t kind;
  };
  const PlanCase planCases[] = {{0, 0, 10, 19, 2},   {1, 3, 18, 24, 12}, {2, 5, 0.75f, 5, 18}, {3, 1, 3, 6, 24},
                                {4, 2, 0.7f, 3, 29}, {5, 2, 10, 19, 49}, {6, 5, 10, 19, 1},    {7, 5, 0.3f, 2, 56}};
  for (const PlanCase& c : planCases) {
    const LaunchEntry& e = plan[c.row][c.colour];
    EXPECT_EQ(e.minInterval, c.min) << c.row;
    EXPECT_EQ(e.maxInterval, c.max) << c.row;
    EXPECT_EQ(e.kind, c.kind) << c.row;
    for (const LaunchEntry& any : plan[c.row]) EXPECT_LT(any.kind, kFireworkRecipeCount);
  }
}

TEST(FireworkTablesTest, FadeRisesHoldsAndFalls) {
  const ParticleKind* kinds = fireworkKinds();
  struct Case {
    int32_t kind;
    float age, fade;
  };
  const Case cases[] = {
      {57, 0.4f, 0.0f},        {57, 0.75f, 0.5f},  {57, 1.1f, 1.0f},  {57, 2.85f, 0.5f},
      {57, 4.4f, 0.1f / 3.3f}, {106, -0.1f, 0.0f}, {106, 0.0f, 1.0f},  // no fade-in: straight to 1
      {116, 0.0f, 1.0f},       {116, 0.85f, 0.5f},
  };
  for (const Case& c : cases) EXPECT_NEAR(fireworkFade(kinds[c.kind], c.age), c.fade, 1e-6f) << c.kind << " " << c.age;
}

TEST(ComputeTrailTimeTest, LaterWhenFadingAndRandomOnlyWithExtra) {
  initMathTables(9);
  const int32_t cursor = gMathTables.randomCursor;
  EXPECT_EQ(computeTrailTime(0.5f, 1.0f, 0.2f, 0.0f, 3.0f), 0.0f);  // max 0: no trail time, no draw
  EXPECT_EQ(computeTrailTime(1.0f, 1.0f, 0.25f, 0.75f, 0.0f), 1.25f);
  EXPECT_EQ(computeTrailTime(0.0f, 1.0f, 0.25f, 0.75f, 0.0f), 1.75f);  // a faded particle waits to max
  EXPECT_EQ(gMathTables.randomCursor, cursor);
  const float v = computeTrailTime(0.5f, 1.0f, 0.25f, 0.75f, 0.5f);
  EXPECT_NE(gMathTables.randomCursor, cursor);
  EXPECT_GT(v, 1.5f);
  EXPECT_LT(v, 2.0f);
}

TEST_F(FireworksShowTest, CreateBuildsTheViewShapesAndLaunchers) {
  FireworksShow* f = show();
  EXPECT_EQ(f->view->roots, f->root);
  EXPECT_EQ(f->root->firstChild, f->tilt);
  EXPECT_EQ(f->tilt->firstChild, f->particleGroup);
  EXPECT_EQ(f->particleGroup->firstChild, nullptr);
  for (const SceneNode* n : {f->root, f->tilt, f->particleGroup}) EXPECT_EQ(n->transformKind, kTransformRotateZYX);
  EXPECT_EQ(f->view->camera[2], -400000.0f);
  EXPECT_EQ(f->view->projectionDistance, 100.0f);
  EXPECT_EQ(f->lastLaunch, -3.0f);
  EXPECT_EQ(f->ring.currentRow, nullptr);
  EXPECT_EQ(f->ring.objects, nullptr);
  EXPECT_EQ(f->ring.angleSpeeds[2], turnsToAngleWrapped(0.0125f));
  for (int32_t i = 0; i < kRingEmitterCount; ++i) {
    const BurstEmitter& e = f->ring.emitters[i];
    EXPECT_EQ(e.colour, i % 6);
    EXPECT_EQ(e.levelIndex, i % 2 == 0 ? 42 : 46);
    EXPECT_EQ(e.marker, nullptr);
    const uint32_t speedA = static_cast<uint32_t>(e.speedA);
    EXPECT_TRUE(speedA == f->ring.angleSpeeds[0] || speedA == 0u - f->ring.angleSpeeds[0]);
  }
  const struct {
    uint32_t kind;
    float size;  // 0: the star mesh
  } parts[4] = {{kShapeParticleDiscs, 500.0f},
                {kShapeTwoColourDiscs, 4000.0f},
                {kShapeParticleDiscs, 300.0f},
                {kShapeSmoothMesh, 0.0f}};
  for (int32_t s = 0; s < 4; ++s) {
    for (int32_t k = 0; k < 7; ++k) {
      const Shape& shape = f->shapes[s][k];
      EXPECT_EQ(shape.shapeFlags, kShapeAdditive | parts[s].kind) << s;
      EXPECT_EQ(shape.materials, f->lists[k]);
      EXPECT_EQ(shape.geometry, f->shapes[s][0].geometry);  // one geometry for all colours
      if (parts[s].size > 0.0f) {
        const Particle& p = particlesOf(static_cast<const ParticleArray*>(shape.geometry))[0];
        EXPECT_EQ(p.size, parts[s].size);
        EXPECT_EQ(p.materialIndex, 0);
        EXPECT_EQ(p.x, 0.0f);
      }
    }
  }
  // The star's tip on x, turned by -0.22 radian.
  const auto* star = static_cast<const MeshGeometry*>(f->shapes[3][0].geometry);
  EXPECT_NEAR(star->vertices[2].x, 4000.0 * std::cos(0.22), 0.01);
  EXPECT_NEAR(star->vertices[2].y, -4000.0 * std::sin(0.22), 0.01);
  EXPECT_EQ(f->lists[4]->entry(0), &context_->colourAnimators[2][0][4].material);
  EXPECT_EQ(f->lists[4]->entry(1), fixedMaterial(0));
}

// Counts above 10 scale with 0.4 e + 0.6, truncated; counts of 10 or less never do. Each
// particle takes the elements of its node tree.
TEST_F(FireworksShowTest, BurstCountsAndElementsPerParticle) {
  struct Case {
    int32_t kind, count;
    float energy;
    int32_t particles, elementsEach;
  };
  const Case cases[] = {
      {57, 260, 0.0f, 156, 4}, {57, 260, 1.0f, 260, 4}, {57, 260, 0.5f, 208, 4}, {64, 80, 0.25f, 56, 4},
      {71, 10, 0.0f, 10, 4},   {71, 6, 0.0f, 6, 4},     {99, 1, 0.0f, 1, 2},     {109, 3, 1.0f, 3, 4},
      {116, 1, 0.0f, 1, 3},    {123, 50, 1.0f, 0, 0},   {200, 5, 1.0f, 0, 0},    {5, 20, 1.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " count " << c.count);
    const int32_t cursor = gMathTables.randomCursor;
    FireworkParticle* list;
    const auto made = spawn({c.kind, c.count, kBurstSphere, 1000.0f, 0.0f}, c.energy, &list);
    EXPECT_EQ(static_cast<int32_t>(made.size()), c.particles);
    EXPECT_EQ(pool_.quota()->remaining, kFireworksElementCount - c.particles * c.elementsEach);
    if (c.particles == 0) {
      EXPECT_EQ(gMathTables.randomCursor, cursor);  // nothing spawned, nothing drawn
    }
    release(list);
  }
}

TEST_F(FireworksShowTest, NodeTreesByShape) {
  FireworksShow* f = show();
  struct Child {
    int32_t part, colour;
    float opacity, scale;
  };
  struct Case {
    int32_t kind;
    int32_t topPart;              // -1: no shape on the top node
    std::vector<Child> children;  // from the head of the child list (the last pushed)
  };
  const Case cases[] = {
      {60, -1, {{1, 3, 0.5f, 1.0f}, {0, 1, 1.0f, 1.0f}}},  // flare in colour2, dot in colour1
      {101, 2, {}},
      {111, -1, {{1, 2, 0.2f, 1.25f}, {3, 2, 1.0f, 1.0f}}},
      {120, -1, {{1, 4, 0.2f, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    FireworkParticle* list;
    const auto made = spawn({c.kind, 1, kBurstSphere, 1000.0f, 0.0f}, 1.0f, &list);
    ASSERT_EQ(made.size(), 1u);
    const SceneNode* top = made[0]->node;
    EXPECT_EQ(f->particleGroup->firstChild, top);
    EXPECT_EQ(top->transformKind, kTransformTranslate);
    EXPECT_EQ(top->opacity, 0.0f);  // invisible until its first step
    EXPECT_EQ(top->shape, c.topPart < 0 ? nullptr : &f->shapes[c.topPart][fireworkKinds()[c.kind].colour1]);
    const SceneNode* child = top->firstChild;
    for (const Child& expected : c.children) {
      ASSERT_NE(child, nullptr);
      EXPECT_EQ(child->transformKind, kTransformTranslate);
      EXPECT_EQ(child->shape, &f->shapes[expected.part][expected.colour]);
      EXPECT_EQ(child->opacity, expected.opacity);
      EXPECT_EQ(child->scale, expected.scale);
      EXPECT_EQ(child->x, 0.0f);
      child = child->next;
    }
    EXPECT_EQ(child, nullptr);
    EXPECT_EQ(made[0]->kind, &fireworkKinds()[c.kind]);
    release(list);
  }
}

// Speed = randomRange(speed, range) x f; the direction by mode; position = spawn point + velocity.
TEST_F(FireworksShowTest, VelocitiesByBurstMode) {
  constexpr float kEnergy = 0.5f;
  constexpr float f = 0.4f * kEnergy + 0.6f;
  struct Case {
    int32_t mode;
    float length;  // of the direction vector
  };
  for (const Case& c : {Case{kBurstSphere, 1.0f}, Case{kBurstRing, 1.0f}, Case{kBurstCone, std::sqrt(0.58f)}}) {
    SCOPED_TRACE(c.mode);
    FireworkParticle* list;
    const auto made = spawn({57, 24, c.mode, 2000.0f, 0.0f}, kEnergy, &list);
    ASSERT_EQ(made.size(), 19u);  // trunc(24 x 0.8)
    std::vector<std::array<float, 3>> v;
    for (const FireworkParticle* p : made) {
      float vx, vy, vz;
      particleVelocity(p->node, &vx, &vy, &vz);
      EXPECT_NEAR(length3(vx, vy, vz), 2000.0f * f * c.length, 2000.0f * f * 0.01f);
      EXPECT_EQ(p->node->x, 100.0f + vx);
      EXPECT_EQ(p->node->y, 200.0f + vy);
      EXPECT_EQ(p->node->z, 300.0f + vz);
      EXPECT_GE(p->age, -0.5f);
      EXPECT_LT(p->age, 0.5f);
      v.push_back({vx, vy, vz});
    }
    if (c.mode == kBurstRing) {
      // All in one plane through the spawn point: the normal of two of them is normal to all.
      const auto& a = v[0];
      const auto& b = v[5];
      const float n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
      const float nl = length3(n[0], n[1], n[2]);
      for (const auto& w : v) EXPECT_NEAR((n[0] * w[0] + n[1] * w[1] + n[2] * w[2]) / nl, 0.0f, 1600.0f * 0.02f);
    }
    if (c.mode == kBurstCone) {
      // Turned about y only: the y part is 0.3 cos t, the horizontal part is the rest.
      for (const auto& w : v) EXPECT_LE(std::fabs(w[1]), 0.3f * 1600.0f * 1.001f);
    }
    release(list);
  }
}

// A ring burst: particle k flies at t = k/n turns plus up to 0.03 around the ring, the ring turned
// about x by the burst's first random angle and then about y by its second. Undoing the two
// turns gives back (sin t, cos t, 0).
TEST_F(FireworksShowTest, RingBurstsSpaceTheirParticlesAroundATurnedRing) {
  const MathTables before = gMathTables;
  FireworkParticle* list;
  const auto made = spawn({57, 24, kBurstRing, 2000.0f, 0.0f}, 0.5f, &list);
  const MathTables after = gMathTables;
  gMathTables = before;
  float sinA, cosA, sinB, cosB;
  sinCos(randomAngle(), &sinA, &cosA);
  sinCos(randomAngle(), &sinB, &cosB);
  gMathTables = after;
  const int32_t n = static_cast<int32_t>(made.size());
  ASSERT_EQ(n, 19);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t k = n - 1 - i;  // the list holds the newest first
    SCOPED_TRACE(k);
    float vx, vy, vz;
    particleVelocity(made[i]->node, &vx, &vy, &vz);
    const float length = length3(vx, vy, vz);
    // About y back, then about x back.
    const float x = (vx * cosB - vz * sinB) / length;
    const float zy = (vz * cosB + vx * sinB) / length;
    const float y = (vy / length) * cosA + zy * sinA;
    const float z = zy * cosA - (vy / length) * sinA;
    EXPECT_NEAR(z, 0.0f, 1e-4f);
    double turns = std::atan2(x, y) / (2.0 * 3.14159265358979323846);
    if (turns < 0.0) turns += 1.0;
    const double offset = turns - static_cast<double>(k) / n;
    EXPECT_GE(offset, -1e-4) << turns;
    EXPECT_LT(offset, 0.03 + 1e-4) << turns;
  }
  release(list);
}

// A still burst starts at age 0, stands still and scales the head of its child list.
TEST_F(FireworksShowTest, StillBurstScalesItsFlare) {
  FireworkParticle* list;
  const auto made = spawn({117, 1, kBurstStill, 6.0f, 0.0f}, 0.5f, &list);
  ASSERT_EQ(made.size(), 1u);
  const FireworkParticle* p = made[0];
  EXPECT_EQ(p->age, 0.0f);
  float vx, vy, vz;
  particleVelocity(p->node, &vx, &vy, &vz);
  EXPECT_EQ(vx, 0.0f);
  EXPECT_EQ(vy, 0.0f);
  EXPECT_EQ(vz, 0.0f);
  EXPECT_EQ(p->node->firstChild->scale, 6.0f * 0.8f);
  EXPECT_EQ(p->node->x, 100.0f);
  release(list);

  // A flash thrown as a sphere moves once; its drag of 0 then stops it.
  list = nullptr;
  spawnBurst(show(), &list, {116, 1, kBurstSphere, 1000.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 1.0f);
  ASSERT_NE(list, nullptr);
  linkBurstObject(&show()->ring, list);
  particleVelocity(list->node, &vx, &vy, &vz);
  const float x = list->node->x;
  step();
  EXPECT_EQ(list->node->x, x + vx);
  step(3);
  EXPECT_EQ(list->node->x, x + vx);
}

// The burst ends at the first particle whose elements cannot all be taken; what it took for that
// particle goes back.
TEST(FireworksShowPoolTest, ExhaustedQuotaEndsTheBurstAndLosesNoElement) {
  initMathTables(3);
  auto context = std::make_unique<EngineContext>();
  runColourSchemeSelection(context->colourAnimators, 0);
  test::TestElementPool pool(kFireworksElementSize, kFireworksElementCount);
  pool.quota()->remaining = 10;  // two particles of four elements, then two left over
  std::vector<std::max_align_t> block = test::zeroedBlock(sizeof(FireworksShow));
  auto* f = static_cast<FireworksShow*>(static_cast<void*>(block.data()));
  ASSERT_TRUE(fireworksShowCreate(f, context.get(), pool.quota(), 0));
  FireworkParticle* list = nullptr;
  spawnBurst(f, &list, {57, 24, kBurstRing, 2000.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(listOf(list).size(), 2u);
  EXPECT_EQ(pool.quota()->remaining, 2);
  spawnBurst(f, &list, {99, 5, kBurstSphere, 50.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 1.0f);  // two elements each
  EXPECT_EQ(listOf(list).size(), 3u);
  EXPECT_EQ(pool.quota()->remaining, 0);
  int32_t nodes = 0;
  for (SceneNode* n = f->particleGroup->firstChild; n; n = n->next) ++nodes;
  EXPECT_EQ(nodes, 3);
  for (FireworkParticle* p = list; p;) {
    auto* next = static_cast<FireworkParticle*>(p->next);
    linkBurstObject(&f->ring, p);
    p = next;
  }
  fireworksShowDestroy(f);
  EXPECT_EQ(pool.quota()->remaining, 10);
  EXPECT_EQ(pool.freeElements(), kFireworksElementCount);
}

// A particle made in a tick is first moved by the next one: age, then position += velocity, then
// gravity and drag on the velocity.
TEST_F(FireworksShowTest, StepMovesAgesAndSlowsParticles) {
  FireworkParticle* list = nullptr;
  spawnBurst(show(), &list, {92, 1, kBurstSphere, 1000.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 1.0f);
  ASSERT_NE(list, nullptr);
  linkBurstObject(&show()->ring, list);
  FireworkParticle* p = list;
  p->age = 0.3f;  // kind 92 fades in from 0.1 to 0.5
  float vx, vy, vz;
  particleVelocity(p->node, &vx, &vy, &vz);
  const float x = p->node->x, y = p->node->y;
  step();
  EXPECT_EQ(p->age, 0.3f + 0.025f);
  EXPECT_EQ(p->node->x, x + vx);
  EXPECT_EQ(p->node->y, y + vy);
  EXPECT_EQ(p->node->opacity, (p->age - 0.1f) / (0.5f - 0.1f));
  float wx, wy, wz;
  particleVelocity(p->node, &wx, &wy, &wz);
  EXPECT_EQ(wx, vx * 0.96f);
  EXPECT_EQ(wy, (vy - 7.5f) * 0.96f);
  EXPECT_EQ(wz, vz * 0.96f);
  EXPECT_EQ(live().size(), 1u);

  // At lifeEnd the particle goes and its elements come back.
  p->age = 2.49f;
  step();
  EXPECT_TRUE(live().empty());
  EXPECT_EQ(show()->particleGroup->firstChild, nullptr);
  EXPECT_EQ(pool_.quota()->remaining, kFireworksElementCount);
}

// Trails fire while the particle is visible and its trail time has come; the trail particles
// join the list at the end of the tick, invisible and unmoved.
TEST_F(FireworksShowTest, TrailsFireWhenDueAndStartInvisible) {
  FireworkParticle* list = nullptr;
  spawnBurst(show(), &list, {64, 1, kBurstSphere, 1000.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 0.75f);
  linkBurstObject(&show()->ring, list);
  FireworkParticle* p = list;
  struct Case {
    float age, trail1Time, trail2Time;
    size_t added;  // trail 1 makes 3 (kind 106), trail 2 makes 1 (kind 110)
  };
  const Case cases[] = {
      {-0.2f, -1.0f, -1.0f, 0},  // invisible: no trails
      {1.0f, 5.0f, 5.0f, 0},     // not due yet
      {1.0f, 0.5f, 5.0f, 3},
      {1.0f, 0.5f, 0.5f, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.age);
    p->age = c.age;
    p->trail1Time = c.trail1Time;
    p->trail2Time = c.trail2Time;
    step();
    const auto all = live();
    ASSERT_EQ(all.size(), 1 + c.added);
    EXPECT_EQ(all.back(), p);  // new particles are pushed in front
    for (size_t i = 0; i + 1 < all.size(); ++i) {
      EXPECT_EQ(all[i]->energy, 0.75f);
      EXPECT_EQ(all[i]->node->opacity, 0.0f);
      float vx, vy, vz;
      particleVelocity(all[i]->node, &vx, &vy, &vz);
      EXPECT_EQ(all[i]->node->x, p->node->x + vx);  // thrown from where the parent is, not yet moved
    }
    // The tick's list is linked from its front, so the first spawned ends up first.
    for (size_t i = 0; i < std::min<size_t>(c.added, 3); ++i) EXPECT_EQ(all[i]->kind, &fireworkKinds()[106]);
    if (c.added >= 3) {
      EXPECT_GT(p->trail1Time, p->age);
    }
    if (c.added == 4) {
      EXPECT_EQ(all[3]->kind, &fireworkKinds()[110]);
    }
    // Drop the trail particles again.
    for (size_t i = 0; i + 1 < all.size(); ++i) removeBurstObject(pool_.quota(), all[i], all[i]->node);
  }
}

TEST_F(FireworksShowTest, PrepareFrameEasesOpacityAndScale) {
  FireworkParticle* list = nullptr;
  spawnBurst(show(), &list, {92, 3, kBurstSphere, 1000.0f, 0.0f}, 0.0f, 0.0f, 0.0f, 1.0f);
  const auto made = listOf(list);
  ASSERT_EQ(made.size(), 3u);
  for (FireworkParticle* p = list; p;) {
    auto* next = static_cast<FireworkParticle*>(p->next);
    linkBurstObject(&show()->ring, p);
    p = next;
  }
  const float opacity[3] = {-0.25f, 0.5f, 1.0f};
  const float eased[3] = {0.0f, 0.75f, 1.0f};
  for (int i = 0; i < 3; ++i) {
    made[i]->node->opacity = opacity[i];
    made[i]->node->scale = 3.0f;
  }
  fireworksShowPrepareFrame(show());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(made[i]->node->opacity, eased[i]);
    EXPECT_EQ(made[i]->node->scale, i == 0 ? 3.0f : eased[i]);
  }
}

TEST_F(FireworksShowTest, SetModeMakesEveryLauncherPending) {
  for (int32_t mode : {0, 5, 7, 8, -1}) {
    test::engineSetMode(fireworksShowClass(), show(), mode);
    const int32_t row = mode < 0 || mode > 7 ? 0 : mode;
    EXPECT_EQ(show()->ring.currentRow, launchPlan()[row]) << mode;
    for (const BurstEmitter& e : show()->ring.emitters) EXPECT_EQ(e.pending, 1);
  }
}

// Before the first setMode nothing is launched and the launchers keep their angles; the clock
// runs.
TEST_F(FireworksShowTest, NothingLaunchesBeforeTheFirstSetMode) {
  setLevels(1.0f);
  const BinaryAngle angle = show()->ring.emitters[3].angleA;
  step(400);
  EXPECT_TRUE(live().empty());
  EXPECT_EQ(show()->ring.emitters[3].angleA, angle);
  EXPECT_NEAR(show()->ring.now, 10.0f, 1e-3f);
}

// Silence blocks every launch; particles already in flight finish their lives and give their
// elements back.
TEST_F(FireworksShowTest, SilenceBlocksEveryLaunch) {
  setLevels(1.0f);
  fireworksShowSetMode(show(), 7);
  step();
  EXPECT_EQ(show()->lastLaunch, 0.025f);  // a launcher that adopts the plan may fire at once
  ASSERT_FALSE(live().empty());
  setLevels(0.0f);
  step(40);
  EXPECT_FALSE(live().empty());
  step(4000);  // a full ring cycle
  EXPECT_EQ(show()->lastLaunch, 0.025f);
  EXPECT_TRUE(live().empty());
  EXPECT_EQ(pool_.quota()->remaining, kFireworksElementCount);
}

// At full energy a launcher fires at most every minInterval and any two launches are at least
// 0.2 s apart; a launcher that adopts the plan may fire at once.
TEST_F(FireworksShowTest, LaunchGapsAtFullEnergy) {
  setLevels(1.0f);
  fireworksShowSetMode(show(), 2);  // 0.75 s per launcher, rings of 24 and a flash
  std::vector<float> launches;
  std::vector<std::vector<float>> perLauncher(kRingEmitterCount);
  float last = show()->lastLaunch;
  std::vector<float> lastRelease(kRingEmitterCount);
  for (int32_t i = 0; i < kRingEmitterCount; ++i) lastRelease[i] = show()->ring.emitters[i].lastRelease;
  for (int32_t tick = 0; tick < 800; ++tick) {
    step();
    const FireworksShow* f = show();
    if (f->lastLaunch != last) {
      last = f->lastLaunch;
      launches.push_back(last);
      EXPECT_EQ(last, f->ring.now);
    }
    for (int32_t i = 0; i < kRingEmitterCount; ++i) {
      const BurstEmitter& e = f->ring.emitters[i];
      if (e.lastRelease == lastRelease[i]) continue;
      lastRelease[i] = e.lastRelease;
      if (e.lastRelease == -0.75f) continue;  // adopted the plan
      EXPECT_EQ(e.lastRelease, f->ring.now);
      EXPECT_GT(e.intensity, 0.0f);
      perLauncher[i].push_back(e.lastRelease);
    }
  }
  ASSERT_GT(launches.size(), 20u);
  for (size_t i = 1; i < launches.size(); ++i) EXPECT_GE(launches[i] - launches[i - 1], 0.2f - 1e-4f);
  int32_t launchersFiring = 0;
  for (const auto& times : perLauncher) {
    launchersFiring += times.empty() ? 0 : 1;
    for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.75f - 1e-4f);
  }
  EXPECT_GE(launchersFiring, 2);  // active launchers that hold the plan already
  EXPECT_FALSE(live().empty());
}

// The launch stamp moves back with the ring's clock when the clock passes 2048 s.
TEST_F(FireworksShowTest, TheLaunchStampMovesWithTheClock) {
  FireworksShow* f = show();
  f->ring.now = 2047.99f;
  f->lastLaunch = 2047.5f;
  step();
  EXPECT_EQ(f->ring.now, (2047.99f + 0.025f) - 1024.0f);
  EXPECT_EQ(f->lastLaunch, 1023.5f);
  step();
  EXPECT_EQ(f->lastLaunch, 1023.5f);
}

// Energy 1 - (1 - L)^2 at w = 1 decides both gaps: at L = 0.1 (e = 0.19) a launch waits
// 0.2 + 2.8 x 0.81 s after the previous one.
TEST_F(FireworksShowTest, QuietMusicLaunchesRarely) {
  setLevels(0.1f);
  fireworksShowSetMode(show(), 7);
  std::vector<float> launches;
  float last = show()->lastLaunch;
  for (int32_t tick = 0; tick < 1200; ++tick) {
    step();
    if (show()->lastLaunch != last) launches.push_back(last = show()->lastLaunch);
  }
  ASSERT_GE(launches.size(), 5u);
  const float e = 1.0f - 0.9f * 0.9f;
  for (size_t i = 1; i < launches.size(); ++i) {
    EXPECT_GE(launches[i] - launches[i - 1], 0.2f + 2.8f * (1.0f - e) - 1e-3f);
    EXPECT_LE(launches[i] - launches[i - 1], 0.2f + 2.8f * (1.0f - e) + 0.05f);  // another launcher is ready
  }
}

// Per viewpoint: one render with its camera, projection distance and angles.
TEST_F(FireworksShowTest, ViewpointsSetCameraProjectionAndTilt) {
  setLevels(1.0f);
  fireworksShowSetMode(show(), 0);
  step(40);
  ASSERT_FALSE(live().empty());
  step();  // the first particles are visible now
  fireworksShowPrepareFrame(show());
  struct Case {
    int32_t variant;
    float camera[3];
    float projection;
    float tiltZ, tiltX, groupY;
  };
  const Case cases[] = {
      {0, {0, -60000, -400000}, 80, 0, -0.05f, 0},         {1, {0, -100000, -300000}, 70, 0, 0.11f, 0.3f},
      {2, {0, -50000, -1200000}, 250, 0.05f, 0.07f, 0.3f}, {3, {0, -100000, -500000}, 110, -0.08f, 0, 0.7f},
      {9, {0, -60000, -400000}, 80, 0, -0.05f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    beginRenderFrame();
    gEmissions.clear();
    test::engineDraw(fireworksShowClass(), show(), c.variant, 0.5f);
    ASSERT_FALSE(gEmissions.empty());
    EXPECT_EQ(show()->view->fade, 0.5f);
    EXPECT_EQ(show()->view->sampleStep, 1.0f);
    for (const FireworkEmission& e : gEmissions) {
      EXPECT_EQ(e.layer, gEmissions.front().layer);  // one render
      for (int i = 0; i < 3; ++i) EXPECT_EQ(e.camera[i], c.camera[i]);
      EXPECT_EQ(e.projectionDistance, c.projection);
      EXPECT_EQ(e.tiltZ, turnsToAngleWrapped(c.tiltZ));
      EXPECT_EQ(e.tiltX, turnsToAngleWrapped(c.tiltX));
      EXPECT_EQ(e.groupY, turnsToAngleWrapped(c.groupY));
    }
  }
}

}  // namespace
}  // namespace mb
