#include "visuals/edition/ring_burst_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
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
#include "tests/visuals/ring_clock.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/edition/ring_burst_field_internal.h"

namespace mb {
namespace {

// What one drawn shape received, with the stage and view as they stood during its render.
struct RingEmission {
  const RenderLayer* layer;
  const Shape* shape;
  float opacity;
  BinaryAngle stageAngleZ;
  float stageScale;
  float sampleStep;
};

std::vector<RingEmission> gEmissions;
const RingBurstField* gObserved = nullptr;

EmitResult recordShape(const ShapeContext& c) {
  gEmissions.push_back(RingEmission{c.view->layer, c.shape, c.node->opacity, gObserved->stage->angleZ,
                                    gObserved->stage->scale, gObserved->view->sampleStep});
  return kEmitContinue;
}

const ShapeEmitters kRecordingEmitters = {recordShape, recordShape, recordShape};

// Emitter 15 (phase 83.3) is inside its window and below the adoption value at cycle 0; emitter
// 17 (phase 94.4) is inside its window but above it.
constexpr int32_t kActive = 15;
constexpr int32_t kLate = 17;

// Elements of a fresh pool, in the order takeElement hands them out.
std::vector<std::max_align_t> zeroBlock() { return test::zeroedBlock(sizeof(RingBurstField)); }

// A ring burst field in a zero-filled block on a zero context with the basic colours, seeded
// tables, its own element pool and chosen audio levels; renderView records instead of rasterising.
class RingBurstFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(3);
    runColourSchemeSelection(context_->colourAnimators, 0);
    arena_.resize(kRenderArenaSize);
    initRenderer(arena_.data(), arena_.size());
    setViewportForPicture(640, 480);
    setShapeEmitters(&kRecordingEmitters);
    ASSERT_TRUE(ringBurstFieldCreate(field(), context_.get(), pool_.quota(), 0));
    gObserved = field();
  }
  void TearDown() override {
    ringBurstFieldDestroy(field());
    setShapeEmitters(nullptr);
    gEmissions.clear();
    gObserved = nullptr;
  }

  RingBurstField* field() { return static_cast<RingBurstField*>(static_cast<void*>(block_.data())); }
  BurstEmitter& emitter(int32_t i) { return field()->ring.emitters[i]; }
  void setLevels(float emitterLevel, float level50 = 0.0f, float level60 = 0.0f) {
    context_->levels.entries[kRingBurstEvenLevel] = emitterLevel;
    context_->levels.entries[kRingBurstOddLevel] = emitterLevel;
    context_->levels.entries[50] = level50;
    context_->levels.entries[60] = level60;
  }
  void step(int32_t ticks = 1) {
    for (int32_t i = 0; i < ticks; ++i) ringBurstFieldStep(field());
  }
  // A fresh field on the same context and pool.
  void recreate() {
    ringBurstFieldDestroy(field());
    block_ = zeroBlock();
    ASSERT_TRUE(ringBurstFieldCreate(field(), context_.get(), pool_.quota(), 0));
    gObserved = field();
  }
  // Live objects, newest first.
  std::vector<BurstParticle*> objects() {
    std::vector<BurstParticle*> out;
    for (BurstObject* o = field()->ring.objects; o; o = o->next) out.push_back(static_cast<BurstParticle*>(o));
    return out;
  }
  // Selects the effect, lets the emitters adopt it, then makes only the active emitter release
  // one ring at the next tick. Returns the new objects, newest first.
  std::vector<BurstParticle*> forceRing(int32_t mode) {
    ringBurstFieldSetMode(field(), mode);
    step();
    for (int32_t i = 0; i < kRingEmitterCount; ++i)
      if (i != kActive) emitter(i).row = nullptr;
    emitter(kActive).lastRelease = -100.0f;
    const size_t before = objects().size();
    step();
    std::vector<BurstParticle*> made = objects();
    made.resize(made.size() - before);
    return made;
  }

  std::unique_ptr<EngineContext> context_ = std::make_unique<EngineContext>();
  std::vector<unsigned char> arena_;
  test::TestElementPool pool_{ringBurstElementSize(), kRingBurstElementCount};
  std::vector<std::max_align_t> block_ = zeroBlock();
};

TEST(RingBurstSpecTest, RowsDifferOnlyInTheirColour) {
  EXPECT_EQ(ringBurstSpecRow(-1), nullptr);
  EXPECT_EQ(ringBurstSpecRow(11), nullptr);
  for (int32_t m = 0; m < kRingBurstModeCount; ++m) {
    const RingBurstSpec* row = ringBurstSpecRow(m);
    ASSERT_NE(row, nullptr);
    for (int32_t c = 0; c < kRingColourCount; ++c) {
      SCOPED_TRACE(m * 10 + c);
      RingBurstSpec entry = row[c];
      EXPECT_EQ(entry.colour, c);
      entry.colour = 0;
      RingBurstSpec first = row[0];
      EXPECT_EQ(std::memcmp(&entry, &first, sizeof entry), 0);
    }
  }
  // The rows with a negative amplitude, and the two shapes not in row order.
  const RingBurstSpec& r4 = ringBurstSpecRow(4)[0];
  EXPECT_EQ(r4.shape, 3);
  EXPECT_EQ(r4.scaleAmp, -2.75f);
  EXPECT_EQ(r4.motion, kRingMotionExpand);
  EXPECT_EQ(ringBurstSpecRow(3)[0].shape, 4);
  const RingBurstSpec& r10 = ringBurstSpecRow(10)[5];
  EXPECT_EQ(r10.count, 16);
  EXPECT_EQ(r10.radiusAmp, -5000.0f);
  EXPECT_EQ(r10.scaleAmp, -2.5f);
  EXPECT_EQ(r10.life, 1.5f);
}

TEST_F(RingBurstFieldTest, CreateBuildsTheStageMarkersAndGeometries) {
  RingBurstField* f = field();
  EXPECT_EQ(f->view->roots, f->root);
  EXPECT_EQ(f->root->firstChild, f->stage);
  EXPECT_EQ(f->stage->firstChild, f->emitterGroup);
  EXPECT_EQ(f->emitterGroup->next, f->burstGroup);
  EXPECT_EQ(f->burstGroup->next, nullptr);
  EXPECT_EQ(f->burstGroup->firstChild, nullptr);
  for (const SceneNode* g : {f->root, f->stage, f->burstGroup, f->emitterGroup})
    EXPECT_EQ(g->transformKind, kTransformRotateZYX);
  EXPECT_EQ(f->view->camera[2], -350000.0f);
  EXPECT_EQ(f->view->projectionDistance, 100.0f);
  EXPECT_EQ(f->lists[2]->entry(0), &context_->colourAnimators[1][0][2].material);
  EXPECT_EQ(f->lists[2]->entry(1), fixedMaterial(0));
  EXPECT_EQ(f->ring.currentRow, nullptr);
  EXPECT_EQ(f->spinSpeed, turnsToAngleWrapped(-0.0002f));

  int32_t markers = 0;
  for (const SceneNode* n = f->emitterGroup->firstChild; n; n = n->next) {
    EXPECT_EQ(n->opacity, 0.0f);
    ++markers;
  }
  EXPECT_EQ(markers, 36);
  for (int32_t i = 0; i < kRingEmitterCount; ++i) {
    const BurstEmitter& e = emitter(i);
    EXPECT_EQ(e.levelIndex, i % 2 == 0 ? 42 : 46);
    EXPECT_EQ(e.marker->shape->materials, f->lists[i % 6]);
    EXPECT_EQ(static_cast<const MeshGeometry*>(e.halo->shape->geometry)->vertexCount, 17);
  }

  MeshGeometry* const* g = f->geometries;
  struct Counts {
    int32_t vertices, edges, faces;
  };
  const Counts counts[kRingBurstGeometryCount] = {{96, 160, 64}, {4, 4, 1}, {1, 0, 0},   {5, 8, 4},
                                                  {8, 8, 1},     {6, 7, 2}, {84, 84, 1}, {9, 16, 8},
                                                  {7, 12, 6},    {4, 4, 1}, {16, 18, 3}, {6, 7, 2}};
  for (int32_t i = 0; i < kRingBurstGeometryCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g[i]->vertexCount, counts[i].vertices);
    EXPECT_EQ(g[i]->edgeCount, counts[i].edges);
    EXPECT_EQ(g[i]->faceCount, counts[i].faces);
    for (int32_t v = 0; v < g[i]->vertexCount; ++v) EXPECT_EQ(g[i]->vertices[v].z, 0.0f);
  }
  // g0 is squeezed to a quarter in y only.
  float maxX = 0.0f, maxY = 0.0f;
  for (int32_t v = 0; v < 96; ++v) {
    maxX = std::max(maxX, std::fabs(g[0]->vertices[v].x));
    maxY = std::max(maxY, std::fabs(g[0]->vertices[v].y));
  }
  EXPECT_NEAR(maxX, 2.15f, 1e-5f);
  EXPECT_NEAR(maxY, 2.15f * 0.25f, 1e-6f);
  // The diamond's materials are swapped: bottom and top 1, the sides 0.
  for (int32_t v = 0; v < 4; ++v) EXPECT_EQ(g[1]->vertices[v].materialIndex, v % 2 == 0 ? 1 : 0);
  EXPECT_EQ(particlesOf(g[2])[0].size, 300.0f);
  EXPECT_EQ(particlesOf(g[2])[0].materialIndex, 0);
  // The turned meshes: a top point moves 0.2 radian counter-clockwise.
  for (int32_t i : {3, 4, 7}) {
    const MeshVertex& top = g[i]->vertices[i == 3 ? 1 : 0];
    EXPECT_NEAR(std::atan2(-top.x, top.y), 0.2f, 1e-5f) << i;
  }
  EXPECT_NEAR(std::atan2(-g[11]->vertices[3].x, g[11]->vertices[3].y), 0.2f + std::atan2(-500.0f, 15000.0f), 1e-5f);
  EXPECT_EQ(g[6]->vertices[0].y, 3590.0f);  // not turned
  const int32_t band[6] = {1, 1, 0, 1, 1, 0};
  for (int32_t v = 0; v < 6; ++v) EXPECT_EQ(g[5]->vertices[v].materialIndex, band[v]);
  const int32_t corners[4] = {0, 0, 1, 0};
  for (int32_t v = 0; v < 4; ++v) EXPECT_EQ(g[9]->vertices[v].materialIndex, corners[v]);
}

// The class draws nothing from the generator before the ring set-up: emitter angles and speed
// signs are the first draws after seeding.
TEST_F(RingBurstFieldTest, EmitterAnglesAreTheFirstDrawsAfterSeeding) {
  initMathTables(9);
  recreate();
  initMathTables(9);
  for (int32_t i = 0; i < 2; ++i) {
    const BurstEmitter& e = emitter(i);
    EXPECT_EQ(e.angleA, randomAngle());
    EXPECT_EQ(e.angleB, randomAngle());
    EXPECT_EQ(e.angleC, randomAngle());
    const BinaryAngle a = turnsToAngleWrapped(0.00025f);
    EXPECT_EQ(static_cast<BinaryAngle>(e.speedA), randomChance(0.5f) ? a : 0u - a);
    randomChance(0.5f);  // the signs of B and C
    randomChance(0.5f);
  }
}

TEST_F(RingBurstFieldTest, BeforeTheFirstSetModeOnlyTheClocksRun) {
  setLevels(1.0f, 1.0f, 1.0f);
  step(40);
  const RingBurstField* f = field();
  EXPECT_EQ(f->burstAngle, 40u * turnsToAngleWrapped(0.025f));
  EXPECT_NEAR(f->ring.cycle, 1.0f, 1e-5f);
  EXPECT_NEAR(f->ring.now, 1.0f, 1e-5f);
  EXPECT_EQ(f->spin, 0u);
  EXPECT_EQ(f->ring.objects, nullptr);
  EXPECT_EQ(pool_.quota()->remaining, kRingBurstElementCount);
  for (const BurstEmitter& e : f->ring.emitters) {
    EXPECT_EQ(e.marker->opacity, 0.0f);
    EXPECT_EQ(e.halo->opacity, 0.0f);
  }
}

TEST_F(RingBurstFieldTest, EmittersAdoptANewEffectBelow91) {
  setLevels(0.0f, 0.5f, 0.5f);
  ringBurstFieldSetMode(field(), 4);
  EXPECT_EQ(field()->ring.currentRow, ringBurstSpecRow(4));
  for (const BurstEmitter& e : field()->ring.emitters) EXPECT_EQ(e.pending, 1);
  step();
  for (int32_t i = 0; i < kRingEmitterCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(emitter(i).row, i == kLate ? nullptr : ringBurstSpecRow(4));
    EXPECT_EQ(emitter(i).pending, i == kLate ? 1 : 0);
  }
  // Active emitters show their markers whether or not they have adopted: factor 0.8, size from
  // level 50, halo from level 60.
  for (int32_t i : {kActive, kLate}) {
    EXPECT_EQ(emitter(i).intensity, 1.0f);
    EXPECT_FLOAT_EQ(emitter(i).marker->opacity, 0.8f);
    EXPECT_FLOAT_EQ(emitter(i).marker->scale, 6.0f);
    EXPECT_FLOAT_EQ(emitter(i).halo->opacity, 0.3f);
  }
  EXPECT_EQ(emitter(0).marker->opacity, 0.0f);
  // Emitter 17 adopts once its time wraps past 100 to below 91.
  field()->ring.cycle = 5.54f;
  step();
  EXPECT_LT(ringLocalTime(emitter(kLate).phase, field()->ring.cycle), 0.1f);
  EXPECT_EQ(emitter(kLate).row, ringBurstSpecRow(4));
  // Out-of-range modes reach the field through the engine as row 0.
  test::engineSetMode(ringBurstFieldClass(), field(), 11);
  EXPECT_EQ(field()->ring.currentRow, ringBurstSpecRow(0));
}

// A pending effect is adopted at a tick whose local time is below 91, not at 91 itself.
TEST_F(RingBurstFieldTest, AdoptionHappensJustBelow91AndNotAt91) {
  ringBurstFieldSetMode(field(), 4);
  for (const auto& [t, adopts] : {std::pair{std::nextafter(91.0f, 0.0f), true}, std::pair{91.0f, false}}) {
    SCOPED_TRACE(t);
    emitter(kLate).pending = 1;
    emitter(kLate).row = nullptr;
    ASSERT_TRUE(test::setNextLocalTime(&field()->ring, &emitter(kLate), t));
    step();
    EXPECT_EQ(emitter(kLate).row, adopts ? ringBurstSpecRow(4) : nullptr);
    EXPECT_EQ(emitter(kLate).pending, adopts ? 0 : 1);
  }
}

// The wait after a release runs from maxInterval in silence down to minInterval at full energy.
TEST_F(RingBurstFieldTest, ReleaseWaitShrinksWithEnergy) {
  ringBurstFieldSetMode(field(), 0);  // one ring object, intervals 0.65 to 2
  setLevels(0.0f);
  step();
  ASSERT_EQ(emitter(kActive).row, ringBurstSpecRow(0));
  struct Case {
    float level;
    float wait;  // 2 - 1.35 e with e = 1 - (1 - L)^2
  };
  const Case cases[] = {{0.0f, 2.0f}, {0.5f, 0.9875f}, {1.0f, 0.65f}};
  for (const Case& k : cases) {
    for (const float early : {0.002f, -0.002f}) {
      SCOPED_TRACE(k.level * 10 + early);
      setLevels(k.level);
      const float next = field()->ring.now + 0.025f;
      emitter(kActive).lastRelease = next - k.wait + early;
      const size_t before = objects().size();
      step();
      const bool released = objects().size() == before + 1;
      EXPECT_EQ(released, early < 0.0f);
      EXPECT_EQ(emitter(kActive).lastRelease == field()->ring.now, released);
    }
  }
}

TEST_F(RingBurstFieldTest, RingOfSixteenSparksStartsAQuarterTurnOn) {
  setLevels(0.0f);
  const std::vector<BurstParticle*> ring = forceRing(10);
  ASSERT_EQ(ring.size(), 16u);
  EXPECT_EQ(pool_.quota()->remaining, kRingBurstElementCount - 32);
  const RingBurstField* f = field();
  const BurstEmitter& e = emitter(kActive);
  float sinA, cosA, sinB, cosB, sinC, cosC;
  sinCos(e.angleA, &sinA, &cosA);
  sinCos(e.angleB, &sinB, &cosB);
  sinCos(e.angleC, &sinC, &cosC);
  const SceneNode* node = f->burstGroup->firstChild;
  for (int32_t k = 0; k < 16; ++k) {
    SCOPED_TRACE(k);
    const BurstParticle* p = ring[15 - k];  // the last made is the head of the list
    float dirX, dirY;
    sinCos(f->burstAngle + 0x40000000u + static_cast<BinaryAngle>(k) * 0x10000000u, &dirX, &dirY);
    EXPECT_EQ(p->dirX, dirX);
    EXPECT_EQ(p->dirY, dirY);
    EXPECT_EQ(p->originX, 50000.0f * sinA + 60000.0f * sinB);
    EXPECT_EQ(p->originY, 110000.0f * cosB);
    EXPECT_EQ(p->originZ, 80000.0f * sinC + 80000.0f);
    EXPECT_EQ(p->age, 0.0f);
    EXPECT_EQ(p->ageStep, 1.0f / (1.5f / 0.025f));
    EXPECT_EQ(p->energy, 0.0f);
    EXPECT_EQ(p->burstSpec, &ringBurstSpecRow(10)[e.colour]);
    EXPECT_EQ(p->node->transformKind, kTransformTranslate);
    EXPECT_EQ(p->node->shape, &p->node->embeddedShape);
    EXPECT_EQ(p->node->shape->shapeFlags, kShapeAdditive | kShapeParticleSquares);
    EXPECT_EQ(p->node->shape->geometry, f->geometries[2]);
    EXPECT_EQ(p->node->shape->materials, f->lists[e.colour]);
    EXPECT_EQ(p->node->firstChild, nullptr);
    EXPECT_EQ(node, ring[k]->node);  // nodes under burstGroup, newest first
    node = node->next;
  }
  EXPECT_EQ(node, nullptr);
}

// Every effect's ring: its count of objects, each an additive node of its kind on its geometry in
// the emitter's colour list (the star: a top node without geometry over two children).
TEST_F(RingBurstFieldTest, EachEffectReleasesRingsOfItsShape) {
  setLevels(0.5f);
  struct Case {
    int32_t mode;
    size_t count;
    uint32_t kind;
    int32_t geometry;  // -1: none
  };
  const Case cases[] = {{0, 1, kShapeSmoothMesh, 0}, {1, 2, kShapeSmoothMesh, 1},       {2, 3, kShapeSmoothMesh, 3},
                        {3, 1, kShapeSmoothMesh, 5}, {4, 2, kShapeFlatMesh, 6},         {5, 3, kShapeSmoothMesh, -1},
                        {6, 2, kShapeFlatMesh, 9},   {7, 6, kShapeSmoothMesh, 10},      {8, 2, kShapeSmoothMesh, 11},
                        {9, 3, kShapeSmoothMesh, 4}, {10, 16, kShapeParticleSquares, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    recreate();
    const std::vector<BurstParticle*> ring = forceRing(k.mode);
    ASSERT_EQ(ring.size(), k.count);
    const int32_t elements = k.mode == 5 ? 4 : 2;
    EXPECT_EQ(kRingBurstElementCount - pool_.quota()->remaining, static_cast<int32_t>(k.count) * elements);
    for (const BurstParticle* p : ring) {
      const Shape* shape = p->node->shape;
      EXPECT_EQ(shape->shapeFlags, kShapeAdditive | k.kind);
      EXPECT_EQ(shape->geometry, k.geometry < 0 ? nullptr : field()->geometries[k.geometry]);
      EXPECT_EQ(shape->materials, field()->lists[emitter(kActive).colour]);
      EXPECT_EQ(p->burstSpec, &ringBurstSpecRow(k.mode)[emitter(kActive).colour]);
      EXPECT_EQ(p->energy, 0.75f);
      EXPECT_EQ(p->node->firstChild != nullptr, k.mode == 5);
    }
  }
}

// Top node, record, then the children: the star's disc child is pushed last, so it heads the list.
TEST_F(RingBurstFieldTest, StarTakesItsElementsTopNodeFirst) {
  setLevels(0.0f);
  const std::vector<BurstParticle*> ring = forceRing(5);
  ASSERT_EQ(ring.size(), 3u);
  const BurstParticle* first = ring[2];
  EXPECT_EQ(static_cast<void*>(first->node), pool_.element(0));
  EXPECT_EQ(static_cast<const void*>(first), pool_.element(1));
  const SceneNode* disc = first->node->firstChild;
  ASSERT_EQ(static_cast<const void*>(disc), pool_.element(3));
  const SceneNode* star = disc->next;
  ASSERT_EQ(static_cast<const void*>(star), pool_.element(2));
  EXPECT_EQ(star->next, nullptr);
  EXPECT_EQ(first->node->shape->geometry, nullptr);
  EXPECT_EQ(disc->shape->geometry, field()->geometries[8]);
  EXPECT_EQ(disc->opacity, 0.3f);
  EXPECT_EQ(star->shape->geometry, field()->geometries[7]);
  EXPECT_EQ(star->opacity, 1.0f);
  EXPECT_EQ(star->shape->shapeFlags, kShapeAdditive | kShapeSmoothMesh);
  EXPECT_EQ(static_cast<const void*>(ring[1]->node), pool_.element(4));
  EXPECT_EQ(pool_.quota()->remaining, kRingBurstElementCount - 12);
}

// An object that cannot get all its elements is left out and gives back what it took; the others
// keep their places in the ring.
TEST_F(RingBurstFieldTest, ExhaustedQuotaLeavesObjectsOutAndLosesNothing) {
  setLevels(0.0f);
  ringBurstFieldSetMode(field(), 10);
  step();
  pool_.quota()->remaining = 5;  // two sparks and one element over
  const std::vector<BurstParticle*> ring = forceRing(10);
  ASSERT_EQ(ring.size(), 2u);
  EXPECT_EQ(pool_.quota()->remaining, 1);
  EXPECT_EQ(pool_.freeElements(), kRingBurstElementCount - 4);
  for (int32_t k = 0; k < 2; ++k) {
    float dirX, dirY;
    sinCos(field()->burstAngle + 0x40000000u + static_cast<BinaryAngle>(k) * 0x10000000u, &dirX, &dirY);
    EXPECT_EQ(ring[1 - k]->dirX, dirX);  // a sixteenth of a turn apart, not half a turn
    EXPECT_EQ(ring[1 - k]->dirY, dirY);
  }
  // A star needs four: with three left none is made.
  pool_.quota()->remaining = 3;
  EXPECT_TRUE(forceRing(5).empty());
  EXPECT_EQ(pool_.quota()->remaining, 3);
  EXPECT_EQ(pool_.freeElements(), kRingBurstElementCount - 4);
}

// An object is removed at the first tick on which its age reaches 1, and its elements go back.
TEST_F(RingBurstFieldTest, ObjectsLiveUntilTheirAgeReachesOne) {
  setLevels(0.0f);
  struct Case {
    int32_t mode;
    int32_t ticks;  // 1/(life/0.025) summed in floats falls just short of 1 at life/0.025 ticks
  };
  const Case cases[] = {{10, 61}, {3, 141}, {1, 221}, {2, 301}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    field()->ring.cycle = 0.0f;  // emitter 15 below 91 again
    const std::vector<BurstParticle*> ring = forceRing(k.mode);
    ASSERT_FALSE(ring.empty());
    emitter(kActive).row = nullptr;  // no further releases
    int32_t ticks = 0;
    while (field()->ring.objects && ticks < 1000) {
      step();
      ++ticks;
    }
    EXPECT_EQ(ticks, k.ticks);
    EXPECT_EQ(pool_.quota()->remaining, kRingBurstElementCount);
    EXPECT_EQ(field()->burstGroup->firstChild, nullptr);
  }
}

// Opacity (k m)^2, growth h = (1 - g^2)^2, radius and scale laws per motion.
TEST_F(RingBurstFieldTest, PrepareFramePlacesScalesAndFades) {
  setLevels(0.0f);
  struct Case {
    int32_t mode;
    float age;
    float energy;
    float opacity;
    float scale;
    float radius;  // along the direction, or (spiral) turned back by (1 - age) quarter turns
  };
  const Case cases[] = {
      {0, 0.0f, 0.5f, 0.0f, 5346.5f, 0.0f},            // fixed: starts at 3000 + 65000 x 0.0361
      {0, 0.05f, 0.0f, 0.01f, 7702.594f, 0.0f},        // at the peak, silence gives m = 0.1
      {0, 0.999f, 1.0f, 1.108e-6f, 67999.9f, 0.0f},    // grows to 68000
      {4, 0.5f, 1.0f, 1.0f, 12.0f, 11816.04f},         // expand: R = 6000 h + 8000
      {4, 0.9f, 1.0f, 0.04f, 14.2f, 13903.19f},        // negative scaleAmp: S grows with age
      {1, 0.0f, 1.0f, 0.0f, 3.0f, 9332.0f},            // spiral: a quarter turn back at age 0
      {1, 0.5f, 0.25f, 0.027495f, 1.0f, 81320.75f},    // (0.5102 x 0.325)^2
      {10, 0.0f, 0.0f, 0.0f, 2.5f, 34819.5f},          // radius shrinks from 35000 - 5000 x 0.0361
      {10, 0.999f, 1.0f, 2.04e-6f, 4.995f, 30000.0f},  // ... to 30000
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode * 10 + k.age);
    std::vector<BurstParticle*> ring = forceRing(k.mode);
    ASSERT_FALSE(ring.empty());
    BurstParticle* p = ring.front();
    p->age = k.age;
    p->energy = k.energy;
    ringBurstFieldPrepareFrame(field());
    const SceneNode* n = p->node;
    EXPECT_NEAR(n->opacity, k.opacity, 1e-6f + k.opacity * 1e-3f);
    EXPECT_NEAR(n->scale, k.scale, std::fabs(k.scale) * 1e-5f);
    EXPECT_EQ(n->z, p->originZ);
    float x = p->dirX, y = p->dirY;
    if (p->burstSpec->motion == kRingMotionSpiral) {
      const double t = (1.0 - k.age) * 0.5 * std::numbers::pi;
      x = static_cast<float>(p->dirX * std::cos(t) - p->dirY * std::sin(t));
      y = static_cast<float>(p->dirX * std::sin(t) + p->dirY * std::cos(t));
    }
    if (p->burstSpec->motion == kRingMotionFixed) x = y = 0.0f;
    EXPECT_NEAR(n->x, p->originX + x * k.radius, 2.0f + k.radius * 5e-4f);  // table sines
    EXPECT_NEAR(n->y, p->originY + y * k.radius * 0.25f, 2.0f + k.radius * 5e-4f);
    recreate();
  }
}

TEST(RingBurstLawsTest, OpacityNeverExceedsAHundredthInSilence) {
  for (int32_t m = 0; m < kRingBurstModeCount; ++m) {
    const RingBurstSpec& burstSpec = ringBurstSpecRow(m)[0];
    float top = 0.0f;
    for (int32_t i = 0; i <= 1000; ++i) top = std::max(top, ringBurstOpacity(burstSpec, i / 1000.0f, 0.0f));
    EXPECT_LE(top, 0.01f + 1e-7f) << m;
    EXPECT_GT(top, 0.0099f) << m;
    EXPECT_FLOAT_EQ(ringBurstOpacity(burstSpec, burstSpec.peak, 1.0f), 1.0f) << m;
  }
  EXPECT_NEAR(ringBurstGrowth(0.0f), 0.0361f, 1e-7f);
  EXPECT_EQ(ringBurstGrowth(1.0f), 1.0f);
}

// Per viewpoint one render with the stage turned and scaled, sample step 0.8 and the layer's fade.
TEST_F(RingBurstFieldTest, ViewpointsTurnAndScaleTheStage) {
  setLevels(0.0f, 0.0f, 0.0f);
  ringBurstFieldSetMode(field(), 0);
  step(3);  // markers of emitters 15 to 17 show
  const BinaryAngle spin = field()->spin;
  EXPECT_EQ(spin, 3u * turnsToAngleWrapped(-0.0002f));
  struct Case {
    int32_t variant;
    BinaryAngle angleZ;
    float scale;
  };
  const Case cases[] = {{0, 0u, 1.0f},
                        {1, turnsToAngleWrapped(0.11f), 1.2f},
                        {2, turnsToAngleWrapped(0.89f), 0.9f},
                        {3, spin, 0.9f},
                        {7, 0u, 1.0f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.variant);
    beginRenderFrame();
    gEmissions.clear();
    ringBurstFieldPrepareFrame(field());
    test::engineDraw(ringBurstFieldClass(), field(), k.variant, 0.5f);
    int32_t layers = 0;
    for (RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) ++layers;
    EXPECT_EQ(layers, 1);
    ASSERT_EQ(gEmissions.size(), 6u);  // three markers and three halos
    for (const RingEmission& e : gEmissions) {
      EXPECT_EQ(e.stageAngleZ, k.angleZ);
      EXPECT_EQ(e.stageScale, k.scale);
      EXPECT_EQ(e.sampleStep, 0.8f);
      const bool halo = static_cast<const MeshGeometry*>(e.shape->geometry)->vertexCount == 17;
      EXPECT_FLOAT_EQ(e.opacity, 0.5f * (halo ? 0.1f : 0.8f));
    }
  }
  EXPECT_NE(turnsToAngleWrapped(0.89f), 0u - turnsToAngleWrapped(0.11f));  // 0.89 - 1 in floats
}

TEST_F(RingBurstFieldTest, DestroyReturnsEveryElement) {
  setLevels(0.8f, 0.5f, 0.5f);
  ringBurstFieldSetMode(field(), 7);
  step(300);
  ringBurstFieldSetMode(field(), 5);
  step(300);
  int32_t inUse = 0;
  for (const BurstParticle* p : objects()) inUse += ringBurstObjectElements(p->burstSpec->shape);
  EXPECT_GT(inUse, 100);
  EXPECT_EQ(pool_.quota()->remaining, kRingBurstElementCount - inUse);
  ringBurstFieldDestroy(field());
  EXPECT_EQ(pool_.quota()->remaining, kRingBurstElementCount);
  EXPECT_EQ(pool_.freeElements(), kRingBurstElementCount);
  EXPECT_EQ(field()->container, nullptr);
  EXPECT_EQ(field()->ring.objects, nullptr);
  ringBurstFieldDestroy(field());  // a second destroy does nothing
  recreate();                      // for TearDown
}

}  // namespace
}  // namespace mb
