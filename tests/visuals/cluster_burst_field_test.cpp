#include "visuals/edition/cluster_burst_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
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
#include "visuals/edition/cluster_burst_field_internal.h"

namespace mb {
namespace {

// What one drawn shape received, with the stage and the view as they stood during its render.
struct Emission {
  const RenderLayer* layer;
  const Shape* shape;
  float opacity;
  BinaryAngle stageAngles[3];
  float camera[3];
  float sampleStep;
};

std::vector<Emission> gEmissions;
const ClusterBurstField* gObserved = nullptr;

EmitResult recordShape(const ShapeContext& c) {
  const SceneNode* s = gObserved->stage;
  const SceneView* v = gObserved->view;
  gEmissions.push_back(Emission{c.view->layer,
                                c.shape,
                                c.node->opacity,
                                {s->angleX, s->angleY, s->angleZ},
                                {v->camera[0], v->camera[1], v->camera[2]},
                                v->sampleStep});
  return kEmitContinue;
}

const ShapeEmitters kRecordingEmitters = {recordShape, recordShape, recordShape};

// Ticks of one ring-clock second, in the float sums the clock makes.
float nowAfter(int32_t ticks) {
  float now = 0.0f;
  for (int32_t i = 0; i < ticks; ++i) now += 0.025f;
  return now;
}

// A pool of elements of the class's size with its quota.
// A cluster burst field in a zero-filled block on a zero context with the basic colours, seeded
// tables, chosen audio levels and a full quota; renderView records instead of rasterising.
class ClusterBurstFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(3);
    runColourSchemeSelection(context_->colourAnimators, 0);
    arena_.resize(kRenderArenaSize);
    initRenderer(arena_.data(), arena_.size());
    setViewportForPicture(640, 480);
    setShapeEmitters(&kRecordingEmitters);
    block_ = test::zeroedBlock(sizeof(ClusterBurstField));
    ASSERT_TRUE(clusterBurstFieldCreate(field(), context_.get(), pool_.quota(), 0));
    gObserved = field();
  }
  void TearDown() override {
    clusterBurstFieldDestroy(field());
    EXPECT_EQ(pool_.quota()->remaining, kClusterBurstElementCount);
    EXPECT_EQ(pool_.freeElements(), kClusterBurstElementCount);
    setShapeEmitters(nullptr);
    gEmissions.clear();
    gObserved = nullptr;
  }

  ClusterBurstField* field() { return static_cast<ClusterBurstField*>(static_cast<void*>(block_.data())); }
  void setLevels(float level) {
    for (int32_t i : {kClusterBurstEvenLevel, kClusterBurstOddLevel, 50, 60}) context_->levels.entries[i] = level;
  }
  void step(int32_t ticks = 1) {
    for (int32_t i = 0; i < ticks; ++i) clusterBurstFieldStep(field());
  }
  std::vector<ClusterParticle*> objects() {
    std::vector<ClusterParticle*> out;
    for (BurstObject* r = field()->ring.objects; r; r = r->next) out.push_back(static_cast<ClusterParticle*>(r));
    return out;
  }
  // Steps until the first release; the tick count.
  int32_t stepToFirstRelease() {
    for (int32_t tick = 1; tick <= 100; ++tick) {
      step();
      if (field()->ring.objects) return tick;
    }
    return -1;
  }
  ElementQuota* quota() { return pool_.quota(); }

  std::unique_ptr<EngineContext> context_ = std::make_unique<EngineContext>();
  test::TestElementPool pool_{clusterBurstElementSize(), kClusterBurstElementCount};
  std::vector<unsigned char> arena_;
  std::vector<std::max_align_t> block_;
};

TEST(ClusterBurstSpecTest, NineRowsOfSixEntriesThatDifferOnlyInColour) {
  struct Row {
    int32_t shape;
    float interval;
    int32_t count;
    float jitter, radiusBase, radiusGrowth;
    int32_t motion;
  };
  const Row rows[kClusterBurstModeCount] = {
      {0, 0.3f, 1, 0.1f, 0.0f, 100.0f, 2},         {1, 0.1f, 4, 0.1f, 2000.0f, 35000.0f, 2},
      {2, 0.1f, 1, 0.1f, 1000.0f, 85000.0f, 2},    {3, 0.075f, 1, 40000.0f, 10.0f, 50000.0f, 1},
      {4, 0.175f, 1, 0.1f, 0.0f, 100.0f, 2},       {5, 0.2f, 1, 10000.0f, 30000.0f, 10000.0f, 2},
      {6, 0.7f, 1, 20000.0f, 20000.0f, 100.0f, 1}, {7, 1.0f, 1, 50000.0f, 20000.0f, 100.0f, 1},
      {8, 0.4f, 2, 3000.0f, 300.0f, 30000.0f, 1},
  };
  for (int32_t m = 0; m < kClusterBurstModeCount; ++m) {
    const ClusterBurstSpec* row = clusterBurstSpecRow(m);
    ASSERT_NE(row, nullptr);
    for (int32_t c = 0; c < kRingColourCount; ++c) {
      SCOPED_TRACE(m * 10 + c);
      const ClusterBurstSpec& e = row[c];
      EXPECT_EQ(e.shape, rows[m].shape);
      EXPECT_EQ(e.interval, rows[m].interval);
      EXPECT_EQ(e.count, rows[m].count);
      EXPECT_EQ(e.colour, c);
      EXPECT_EQ(e.jitter, rows[m].jitter);
      EXPECT_EQ(e.radiusBase, rows[m].radiusBase);
      EXPECT_EQ(e.radiusGrowth, rows[m].radiusGrowth);
      EXPECT_EQ(e.motion, rows[m].motion);
    }
  }
  EXPECT_EQ(clusterBurstSpecRow(-1), nullptr);
  EXPECT_EQ(clusterBurstSpecRow(9), nullptr);
}

TEST(ClusterBurstLawsTest, OpacityScaleAndDepthOverTheLife) {
  struct Case {
    float age, energy, opacity;
  };
  const Case cases[] = {{0.0f, 1.0f, 0.0f}, {0.05f, 1.0f, 0.5f},  {0.1f, 1.0f, 1.0f},
                        {0.6f, 1.0f, 1.0f}, {0.8f, 1.0f, 0.5f},   {1.0f, 1.0f, 0.0f},
                        {0.5f, 0.5f, 0.5f}, {0.9f, 0.5f, 0.125f}, {0.5f, 0.0f, 0.0f}};
  for (const Case& k : cases)
    EXPECT_NEAR(clusterBurstOpacity(k.age, k.energy), k.opacity, 1e-6f) << k.age << " " << k.energy;
  EXPECT_EQ(clusterBurstScale(0.0f), 0.2f);
  EXPECT_EQ(clusterBurstScale(1.0f), 1.0f);
  // The object comes 1200000 nearer over its life: the point field's 5000 per tick for 240 ticks.
  EXPECT_EQ(clusterBurstDepth(1200000.0f, 0.0f), 1200000.0f);
  EXPECT_NEAR(clusterBurstDepth(1200000.0f, 0.5f), 600000.0f, 0.1f);
  EXPECT_NEAR(clusterBurstDepth(1255000.0f, 1.0f), 55000.0f, 0.1f);
}

TEST_F(ClusterBurstFieldTest, CreateBuildsTheViewGroupsMarkersAndPointField) {
  ClusterBurstField* f = field();
  EXPECT_EQ(f->view->roots, f->root);
  EXPECT_EQ(f->root->firstChild, f->stage);
  EXPECT_EQ(f->stage->firstChild, f->emitterGroup);
  EXPECT_EQ(f->emitterGroup->next, f->fieldGroup);
  for (float c : f->view->camera) EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(f->view->projectionDistance, 100.0f);
  int32_t markers = 0;
  for (SceneNode* n = f->emitterGroup->firstChild; n; n = n->next, ++markers) EXPECT_EQ(n->opacity, 0.0f);
  EXPECT_EQ(markers, 36);
  EXPECT_EQ(f->ring.emitters[5].levelIndex, 46);
  EXPECT_EQ(f->ring.emitters[5].marker->shape->materials, f->lists[5]);
  EXPECT_EQ(f->ring.currentRow, nullptr);

  // The point field is fieldGroup's only child until the first release.
  ASSERT_EQ(f->fieldGroup->firstChild, f->pointNode);
  EXPECT_EQ(f->pointNode->next, nullptr);
  EXPECT_EQ(f->pointNode->transformKind, kTransformTranslate);
  EXPECT_EQ(f->pointNode->shape->shapeFlags, kShapeAdditive | kShapeParticleDiscs);
  const MaterialList* list = f->pointNode->shape->materials;
  ASSERT_EQ(list->materialCount, 7);
  for (int32_t k = 0; k < 7; ++k) EXPECT_EQ(list->entry(k), &context_->colourAnimators[2][2][k].material);
  EXPECT_EQ(f->pointField->vertexCount, kClusterPointCount);
  const Particle* points = particlesOf(f->pointField);
  for (int32_t j = 0; j < kClusterPointCount; ++j) {
    EXPECT_EQ(points[j].size, 1000.0f);
    EXPECT_EQ(points[j].materialIndex, j % 7);
    EXPECT_GT(points[j].x, -500000.0f);
    EXPECT_LT(points[j].x, 500000.0f);
    EXPECT_GT(points[j].y, -375000.0f);
    EXPECT_LT(points[j].y, 375000.0f);
    EXPECT_GT(points[j].z, 5000.0f);
    EXPECT_LT(points[j].z, 3005000.0f);
  }
  EXPECT_EQ(f->starList->entry(0), &context_->colourAnimators[2][2][1].material);
  EXPECT_EQ(f->starList->entry(1), fixedMaterial(0));
  EXPECT_EQ(f->lists[2]->entry(0), &context_->colourAnimators[1][0][2].material);
}

// The ring's draws (three angles, then three signs, per emitter) come first, then x, y and z of
// each point in turn.
TEST_F(ClusterBurstFieldTest, CreateDrawsTheRingThenThePointsInOrder) {
  initMathTables(3);
  for (int32_t i = 0; i < kRingEmitterCount; ++i) {
    const BurstEmitter& e = field()->ring.emitters[i];
    EXPECT_EQ(e.angleA, randomAngle());
    EXPECT_EQ(e.angleB, randomAngle());
    EXPECT_EQ(e.angleC, randomAngle());
    for (int32_t k = 0; k < 3; ++k) randomChance(0.5f);
  }
  const Particle* points = particlesOf(field()->pointField);
  for (int32_t j = 0; j < kClusterPointCount; ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(points[j].x, randomRange(-500000.0f, 1000000.0f));
    EXPECT_EQ(points[j].y, randomRange(-375000.0f, 750000.0f));
    EXPECT_EQ(points[j].z, randomRange(5000.0f, 3000000.0f));
  }
}

TEST_F(ClusterBurstFieldTest, CreateBuildsTheSharedGeometries) {
  MeshGeometry* const* g = field()->geometries;
  EXPECT_EQ(particlesOf(g[kClusterSpark])[0].size, 1000.0f);
  EXPECT_EQ(particlesOf(g[kClusterFlare])[0].size, 3000.0f);
  EXPECT_EQ(particlesOf(g[kClusterFlare])[0].materialIndex, 0);
  EXPECT_EQ(g[kClusterTile]->vertexCount, 5);
  // The blade's tips (top and bottom) take material 1, its sides material 0.
  const MeshVertex* blade = g[kClusterBlade]->vertices;
  EXPECT_EQ(blade[0].y, -50000.0f);
  EXPECT_EQ(blade[0].materialIndex, 1);
  EXPECT_EQ(blade[1].materialIndex, 0);
  EXPECT_EQ(blade[2].materialIndex, 1);
  EXPECT_EQ(blade[3].materialIndex, 0);
  EXPECT_EQ(g[kClusterPillar]->vertices[6].y, 9000.0f);
  // The beam reaches from 20000 behind its node to 200000 in front.
  EXPECT_EQ(g[kClusterBeam]->vertices[0].z, -20000.0f);
  EXPECT_EQ(g[kClusterBeam]->vertices[6].z, 200000.0f);
  EXPECT_EQ(g[kClusterFrame]->vertexCount, 8);
  // The hoop stands in the y = 0 plane, its centre 90000 in front of its node.
  const MeshGeometry* hoop = g[kClusterHoop];
  ASSERT_EQ(hoop->vertexCount, 80);
  for (int32_t i = 0; i < hoop->vertexCount; ++i) EXPECT_NEAR(hoop->vertices[i].y, 0.0f, 0.02f) << i;
  EXPECT_NEAR(hoop->vertices[0].z, 90000.0f + 93000.0f, 0.05f);
  // The star is turned 0.2 radian: its top tip leans to the left.
  const MeshVertex& tip = g[kClusterStar]->vertices[0];
  EXPECT_NEAR(tip.x, -8000.0f * std::sin(0.2f), 0.01f);
  EXPECT_NEAR(tip.y, 8000.0f * std::cos(0.2f), 0.01f);
  EXPECT_EQ(g[kClusterHalo6]->vertexCount, 7);
}

TEST_F(ClusterBurstFieldTest, PointsStreamTowardsTheViewerAndWrapToTheFarEnd) {
  Particle* points = particlesOf(field()->pointField);
  points[10].z = 4999.0f;
  points[20].z = 5000.0f;
  const float far = points[30].z;
  const MathTables before = gMathTables;
  step();  // before the first setMode the wrapped point makes the only draws
  MathTables after = gMathTables;
  gMathTables = before;
  EXPECT_EQ(points[10].z, 3004999.0f);
  EXPECT_EQ(points[10].x, randomRange(-500000.0f, 1000000.0f));
  EXPECT_EQ(points[10].y, randomRange(-375000.0f, 750000.0f));
  EXPECT_EQ(std::memcmp(&after, &gMathTables, sizeof(MathTables)), 0);
  EXPECT_EQ(points[20].z, 0.0f);
  EXPECT_EQ(points[30].z, far - 5000.0f);
  step();
  EXPECT_EQ(points[20].z, 3000000.0f);

  // Points fade out as they come near.
  struct Case {
    float z, transparency;
  };
  const Case cases[] = {{0.0f, 1.0f}, {500000.0f, 0.75f}, {1000000.0f, 0.5f}, {2000000.0f, 0.0f}, {2900000.0f, 0.0f}};
  for (int32_t i = 0; i < 5; ++i) points[i].z = cases[i].z;
  clusterBurstFieldPrepareFrame(field());
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(points[i].transparency, cases[i].transparency) << cases[i].z;
}

TEST_F(ClusterBurstFieldTest, NothingIsReleasedBeforeTheFirstSetMode) {
  setLevels(1.0f);
  step(200);
  EXPECT_EQ(field()->ring.objects, nullptr);
  EXPECT_EQ(field()->spin, 0u);
  EXPECT_EQ(field()->objectSpin, 200u * turnsToAngleWrapped(1.0f / 2800.0f));
  EXPECT_EQ(field()->burstAngle, 200u * turnsToAngleWrapped(0.025f));
  EXPECT_EQ(field()->ring.now, nowAfter(200));
  for (const BurstEmitter& e : field()->ring.emitters) EXPECT_EQ(e.marker->opacity, 0.0f);
  EXPECT_EQ(quota()->remaining, kClusterBurstElementCount);
}

// Row 1: four sparks a quarter turn apart from each active emitter that has adopted the row.
// At cycle 0 emitters 14, 15 and 16 are active; 14 to 16 adopt at once, 17 (t 94.4) waits.
TEST_F(ClusterBurstFieldTest, ReleasesFourSparksAQuarterTurnApart) {
  setLevels(1.0f);
  clusterBurstFieldSetMode(field(), 1);
  const int32_t tick = stepToFirstRelease();
  int32_t expectedTick = 1;
  while (!(0.0f + 0.1f <= nowAfter(expectedTick))) ++expectedTick;
  EXPECT_EQ(tick, expectedTick);
  const ClusterBurstField* f = field();
  EXPECT_EQ(f->ring.emitters[17].row, nullptr);
  EXPECT_EQ(f->ring.emitters[17].pending, 1);
  EXPECT_EQ(f->ring.emitters[16].row, clusterBurstSpecRow(1));

  const std::vector<ClusterParticle*> live = objects();
  ASSERT_EQ(live.size(), 12u);
  EXPECT_EQ(quota()->remaining, kClusterBurstElementCount - 12 * 3);
  const BinaryAngle quarter = 0x40000000u;
  for (int32_t i = 0; i < 12; ++i) {
    const ClusterParticle* p = live[i];
    const int32_t emitter = 16 - i / 4;  // newest first
    const int32_t k = 3 - i % 4;
    SCOPED_TRACE(i);
    const BurstEmitter& e = f->ring.emitters[emitter];
    EXPECT_EQ(p->burstSpec, &clusterBurstSpecRow(1)[e.colour]);
    EXPECT_EQ(p->energy, emitterEnergy(1.0f, e.intensity));
    EXPECT_EQ(p->age, 0.0f);
    float dirX, dirY;
    sinCos(f->burstAngle + quarter + static_cast<BinaryAngle>(k) * quarter, &dirX, &dirY);
    EXPECT_EQ(p->dirX, dirX);
    EXPECT_EQ(p->dirY, dirY);
    // Jitter 0.1: the origin lies within 0.05 of the emitter (its marker's place this tick).
    EXPECT_NEAR(p->originX, e.marker->x, 0.05f);
    EXPECT_NEAR(p->originY, e.marker->y, 0.05f);
    EXPECT_EQ(p->originZ, e.marker->z);
    // Top node under fieldGroup, turning about z, one child of particle squares on the spark.
    const SceneNode* top = p->node;
    EXPECT_EQ(top->transformKind, kTransformRotateZ);
    EXPECT_EQ(top->shape, nullptr);
    ASSERT_NE(top->firstChild, nullptr);
    EXPECT_EQ(top->firstChild->next, nullptr);
    const Shape* shape = top->firstChild->shape;
    EXPECT_EQ(shape, &top->firstChild->embeddedShape);
    EXPECT_EQ(shape->shapeFlags, kShapeAdditive | kShapeParticleSquares);
    EXPECT_EQ(shape->geometry, f->geometries[kClusterSpark]);
    EXPECT_EQ(shape->materials, f->lists[e.colour]);
  }
  // The newest object's node heads fieldGroup's children; the point field comes last.
  EXPECT_EQ(f->fieldGroup->firstChild, live[0]->node);
  const SceneNode* last = f->fieldGroup->firstChild;
  while (last->next) last = last->next;
  EXPECT_EQ(last, f->pointNode);
}

// The rate is the interval of the row whatever the energy, compared in the ring clock's floats
// (0.1 s gives gaps of four or five ticks); silence releases invisible objects at scale 0.2.
TEST_F(ClusterBurstFieldTest, ReleaseRateIgnoresTheEnergy) {
  for (const float level : {1.0f, 0.0f}) {
    SCOPED_TRACE(level);
    TearDown();
    SetUp();
    setLevels(level);
    clusterBurstFieldSetMode(field(), 2);
    const BurstEmitter& e = field()->ring.emitters[15];
    std::vector<int32_t> releases, expected;
    float last = 0.0f, now = 0.0f;
    for (int32_t tick = 1; tick <= 80; ++tick) {
      now += 0.025f;
      if (last + 0.1f <= now) {
        expected.push_back(tick);
        last = now;
      }
      const float before = e.lastRelease;
      step();
      if (e.lastRelease != before) releases.push_back(tick);
    }
    EXPECT_EQ(releases, expected);
    for (size_t i = 1; i < releases.size(); ++i) {
      EXPECT_GE(releases[i] - releases[i - 1], 4);
      EXPECT_LE(releases[i] - releases[i - 1], 5);
    }
    // Emitters 14, 15 and 16 release one flare each time.
    EXPECT_EQ(objects().size(), 3 * expected.size());
    clusterBurstFieldPrepareFrame(field());
    for (const ClusterParticle* p : objects()) {
      EXPECT_EQ(p->node->scale, level == 0.0f ? 0.2f : 0.8f * p->energy + 0.2f);
      if (level == 0.0f) {
        EXPECT_EQ(p->node->opacity, 0.0f);
      }
      EXPECT_EQ(p->node->angleZ, field()->objectSpin);
    }
  }
}

// A field shown for over half an hour: its clock moves back 1024 s as it passes 2048 s, and the
// releases go on at their rate across the move.
TEST_F(ClusterBurstFieldTest, ReleasesKeepTheirRateAcrossTheClocksMoveBack) {
  setLevels(1.0f);
  clusterBurstFieldSetMode(field(), 2);
  step(10);
  // The same state 2047.4 s further on: the clock and every stamp taken on it.
  EmitterRing& ring = field()->ring;
  const float ahead = 2047.4f - ring.now;
  ring.now += ahead;
  for (BurstEmitter& e : ring.emitters) e.lastRelease += ahead;
  const BurstEmitter& e = ring.emitters[15];
  std::vector<int32_t> releases;
  for (int32_t tick = 1; tick <= 60; ++tick) {
    step();
    if (e.lastRelease == ring.now) releases.push_back(tick);  // a release takes the clock's time
  }
  EXPECT_GT(e.intensity, 0.001f);  // still active: its releases were counted, not its restarts
  EXPECT_GT(ring.now, 1024.0f);
  EXPECT_LT(ring.now, 1025.0f);
  ASSERT_GE(releases.size(), 12u);
  for (size_t i = 1; i < releases.size(); ++i) {
    EXPECT_GE(releases[i] - releases[i - 1], 4);
    EXPECT_LE(releases[i] - releases[i - 1], 5);
  }
}

// An emitter outside its window keeps restarting its interval; it releases nothing.
TEST_F(ClusterBurstFieldTest, InactiveEmittersRestartTheirInterval) {
  setLevels(1.0f);
  clusterBurstFieldSetMode(field(), 3);
  step(30);
  const BurstEmitter& e = field()->ring.emitters[5];  // t about 28
  EXPECT_LE(e.intensity, 0.001f);
  EXPECT_EQ(e.lastRelease, field()->ring.now);
  EXPECT_EQ(e.marker->opacity, 0.0f);
  EXPECT_EQ(e.row, clusterBurstSpecRow(3));
  for (const ClusterParticle* p : objects())
    EXPECT_NE(p->burstSpec, &clusterBurstSpecRow(3)[e.colour]);  // 11 and 17 release nothing either
}

// Per shape: the children, and exactly the elements taken coming back once the objects die.
TEST_F(ClusterBurstFieldTest, ObjectsOfEveryShapeTakeAndGiveBackTheirElements) {
  struct Case {
    int32_t mode;
    uint32_t flags;
    int32_t geometry;
  };
  constexpr uint32_t kTwoSided = kShapeTwoSided;
  const Case cases[] = {
      {0, kShapeSmoothMesh, kClusterBlade},
      {1, kShapeParticleSquares, kClusterSpark},
      {2, kShapeParticleDiscs, kClusterFlare},
      {3, kShapeSmoothMesh, kClusterTile},
      {4, kShapeFlatMesh | kTwoSided, kClusterPillar},
      {5, kShapeFlatMesh | kTwoSided, kClusterBeam},
      {6, kShapeFlatMesh | kTwoSided, kClusterFrame},
      {7, kShapeFlatMesh | kTwoSided, kClusterHoop},
      {8, kShapeSmoothMesh | kTwoSided, kClusterStar},
  };
  setLevels(0.5f);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    clusterBurstFieldSetMode(field(), k.mode);
    for (BurstEmitter& e : field()->ring.emitters) e.row = field()->ring.currentRow;  // adopt at once
    ASSERT_GT(stepToFirstRelease(), 0);
    const int32_t elements = k.mode == 8 ? 4 : 3;
    EXPECT_EQ(clusterBurstObjectElements(k.mode), elements);
    const std::vector<ClusterParticle*> live = objects();
    EXPECT_EQ(quota()->remaining, kClusterBurstElementCount - elements * static_cast<int32_t>(live.size()));
    float spread = 0.0f;
    for (const ClusterParticle* p : live) {
      // The origin lies within half the jitter of its emitter (whose marker is where it released).
      const BurstEmitter* from = nullptr;
      for (const BurstEmitter& e : field()->ring.emitters)
        if (e.colour == p->burstSpec->colour && e.marker->z == p->originZ) from = &e;
      ASSERT_NE(from, nullptr);
      const float half = 0.5f * p->burstSpec->jitter;
      EXPECT_LE(std::fabs(p->originX - from->marker->x), half);
      EXPECT_LE(std::fabs(p->originY - from->marker->y), half);
      spread = std::max(spread, std::fabs(p->originX - from->marker->x));
      const SceneNode* child = p->node->firstChild;
      MaterialList* entryList = field()->lists[p->burstSpec->colour];
      if (k.mode == 8) {
        // The halo (taken last, so at the head) at half opacity in the entry's colour, then the
        // star in the star colours.
        EXPECT_EQ(child->shape->shapeFlags, kShapeAdditive | kShapeSmoothMesh | kShapeTwoSided);
        EXPECT_EQ(child->shape->geometry, field()->geometries[kClusterHalo6]);
        EXPECT_EQ(child->shape->materials, entryList);
        EXPECT_EQ(child->opacity, 0.5f);
        child = child->next;
        EXPECT_EQ(child->shape->materials, field()->starList);
      } else {
        EXPECT_EQ(child->shape->materials, entryList);
      }
      EXPECT_EQ(child->shape->shapeFlags, kShapeAdditive | k.flags);
      EXPECT_EQ(child->shape->geometry, field()->geometries[k.geometry]);
      EXPECT_EQ(child->opacity, 1.0f);
      EXPECT_EQ(child->next, nullptr);
    }
    if (k.mode == 7) {
      EXPECT_GT(spread, 1000.0f);  // row 7 scatters its origins over 50000
    }
    // No further releases: the objects die and every element comes back, each once.
    field()->ring.currentRow = nullptr;
    step(241);
    EXPECT_EQ(field()->ring.objects, nullptr);
    EXPECT_EQ(field()->fieldGroup->firstChild, field()->pointNode);
    EXPECT_EQ(field()->pointNode->next, nullptr);
    EXPECT_EQ(quota()->remaining, kClusterBurstElementCount);
    EXPECT_EQ(pool_.freeElements(), kClusterBurstElementCount);
  }
}

// An object lives until its float age reaches 1: 240 additions of 1/240 fall short, so it goes in
// the 241st tick after its release.
TEST_F(ClusterBurstFieldTest, ObjectsDieWhenTheirAgeReachesOne) {
  int32_t life = 0;
  for (float age = 0.0f; age < 1.0f; age += 1.0f / 240.0f) ++life;
  EXPECT_EQ(life, 241);
  clusterBurstFieldSetMode(field(), 7);
  ASSERT_GT(stepToFirstRelease(), 0);
  ClusterParticle* first = objects().back();
  field()->ring.currentRow = nullptr;
  step(life - 1);
  ASSERT_FALSE(objects().empty());
  EXPECT_EQ(objects().back(), first);
  EXPECT_LT(first->age, 1.0f);
  step();
  EXPECT_TRUE(objects().empty());
}

// A release the quota cannot hold: the object that fails gives back what it took, the following
// objects are still tried, nothing is lost.
TEST_F(ClusterBurstFieldTest, ObjectsThatCannotGetTheirElementsAreSkipped) {
  struct Case {
    int32_t mode;
    int32_t remaining;
    size_t made;
    int32_t left;
  };
  const Case cases[] = {
      {1, 7, 2, 1},   // four sparks of three: two made, the third and fourth give back their one
      {8, 5, 1, 1},   // stars of four
      {1, 12, 4, 0},  // exactly one release of emitter 14; 15 and 16 get nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode * 100 + k.remaining);
    TearDown();
    SetUp();
    const int32_t held = kClusterBurstElementCount - k.remaining;
    quota()->remaining = k.remaining;  // the rest stays in the pool, out of the instance's reach
    clusterBurstFieldSetMode(field(), k.mode);
    ASSERT_GT(stepToFirstRelease(), 0);
    EXPECT_EQ(objects().size(), k.made);
    EXPECT_EQ(quota()->remaining, k.left);
    EXPECT_EQ(pool_.freeElements(), held + k.left);
    field()->ring.currentRow = nullptr;
    step(241);
    EXPECT_EQ(quota()->remaining, k.remaining);
    quota()->remaining += held;
  }
}

TEST_F(ClusterBurstFieldTest, DestroyGivesBackEveryLiveObject) {
  setLevels(1.0f);
  clusterBurstFieldSetMode(field(), 8);
  step(120);
  ASSERT_GT(objects().size(), 20u);
  clusterBurstFieldDestroy(field());
  EXPECT_EQ(field()->container, nullptr);
  EXPECT_EQ(field()->ring.objects, nullptr);
  EXPECT_EQ(quota()->remaining, kClusterBurstElementCount);
  EXPECT_EQ(pool_.freeElements(), kClusterBurstElementCount);
  // TearDown destroys again: nothing left to give back.
}

TEST(ReleaseNodeTreeTest, GivesBackEveryNodeOfTheTreeOnce) {
  test::TestElementPool pool(clusterBurstElementSize(), 8);
  ElementQuota* quota = pool.quota();
  std::vector<SceneNode*> nodes;
  for (int32_t i = 0; i < 5; ++i) {
    nodes.push_back(static_cast<SceneNode*>(takeElement(quota)));
    initSceneNode(nodes.back(), kTransformTranslate);
  }
  // A chain of two with a child of two, one of which has a child of its own.
  linkNodeAtHead(&nodes[0]->next, nodes[1]);
  linkNodeAtHead(&nodes[0]->firstChild, nodes[2]);
  linkNodeAtHead(&nodes[2]->next, nodes[3]);
  linkNodeAtHead(&nodes[3]->firstChild, nodes[4]);
  EXPECT_EQ(quota->remaining, 3);
  releaseNodeTree(quota, nodes[0]);
  EXPECT_EQ(quota->remaining, 8);
  EXPECT_EQ(pool.freeElements(), 8);
  releaseNodeTree(quota, nullptr);
  EXPECT_EQ(quota->remaining, 8);
}

// Radial objects move out along their direction; spiral ones while the direction turns back a
// quarter turn over the life (table sines, within their half-step offset).
TEST_F(ClusterBurstFieldTest, ObjectsMoveRadiallyOrInASpiral) {
  struct Case {
    int32_t mode;  // 3 radial: 50000 age + 10; 2 spiral: 85000 age + 1000
    float age;
    float x, y;
  };
  const float r2 = 0.70710678f;
  const Case cases[] = {
      {3, 0.0f, 1000.0f + 0.6f * 10.0f, 2000.0f + 0.8f * 10.0f},
      {3, 0.5f, 1000.0f + 0.6f * 25010.0f, 2000.0f + 0.8f * 25010.0f},
      {3, 1.0f, 1000.0f + 0.6f * 50010.0f, 2000.0f + 0.8f * 50010.0f},
      {2, 0.0f, 1000.0f + 0.8f * 1000.0f, 2000.0f - 0.6f * 1000.0f},  // a quarter turn back
      {2, 0.5f, 1000.0f + 1.4f * r2 * 43500.0f, 2000.0f + 0.2f * r2 * 43500.0f},
      {2, 1.0f, 1000.0f + 0.6f * 86000.0f, 2000.0f + 0.8f * 86000.0f},
  };
  setLevels(1.0f);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode * 10 + k.age);
    clusterBurstFieldSetMode(field(), k.mode);
    for (BurstEmitter& e : field()->ring.emitters) e.row = field()->ring.currentRow;
    ASSERT_GT(stepToFirstRelease(), 0);
    ClusterParticle* p = objects().front();
    p->age = k.age;
    p->originX = 1000.0f;
    p->originY = 2000.0f;
    p->originZ = 1200000.0f;
    p->dirX = 0.6f;
    p->dirY = 0.8f;
    clusterBurstFieldPrepareFrame(field());
    const float radius = k.mode == 3 ? 50000.0f * k.age + 10.0f : 85000.0f * k.age + 1000.0f;
    EXPECT_NEAR(p->node->x, k.x, radius * 4e-4f + 0.01f);
    EXPECT_NEAR(p->node->y, k.y, radius * 4e-4f + 0.01f);
    EXPECT_EQ(p->node->z, clusterBurstDepth(1200000.0f, k.age));
    field()->ring.currentRow = nullptr;
    step(241);
  }
}

TEST_F(ClusterBurstFieldTest, SetModeMakesEveryEmitterPending) {
  struct Case {
    int32_t mode, row;
  };
  // Through the engine's call, which holds the mode to the class's range.
  ClassEntry entry{clusterBurstFieldClass(), field(), nullptr, 1};
  for (const Case& k : {Case{0, 0}, Case{5, 5}, Case{8, 8}, Case{-1, 0}, Case{9, 0}}) {
    for (BurstEmitter& e : field()->ring.emitters) e.pending = 0;
    classSetMode(&entry, k.mode);
    EXPECT_EQ(field()->ring.currentRow, clusterBurstSpecRow(k.row)) << k.mode;
    for (const BurstEmitter& e : field()->ring.emitters) EXPECT_EQ(e.pending, 1);
  }
}

// A pending effect is adopted at a tick whose local time is below 89.8 (in double precision: the
// float 89.8 lies above it), not at the float 89.8.
TEST_F(ClusterBurstFieldTest, AdoptionHappensJustBelow89Point8) {
  clusterBurstFieldSetMode(field(), 5);
  BurstEmitter& e = field()->ring.emitters[3];
  for (const auto& [t, adopts] : {std::pair{std::nextafter(89.8f, 0.0f), true}, std::pair{89.8f, false},
                                  std::pair{std::nextafter(89.8f, 100.0f), false}}) {
    SCOPED_TRACE(t);
    e.pending = 1;
    e.row = nullptr;
    ASSERT_TRUE(test::setNextLocalTime(&field()->ring, &e, t));
    step();
    EXPECT_EQ(e.row, adopts ? clusterBurstSpecRow(5) : nullptr);
    EXPECT_EQ(e.pending, adopts ? 0 : 1);
  }
}

// Per viewpoint: one render with the stage angles and camera of the table, sample step 0.5, the
// layer's level as the view's fade.
TEST_F(ClusterBurstFieldTest, ViewpointsTurnTheStageAndMoveTheCamera) {
  setLevels(0.8f);
  clusterBurstFieldSetMode(field(), 4);
  step(10);
  const BinaryAngle spin = field()->spin;
  EXPECT_EQ(spin, 10u * turnsToAngleWrapped(-0.0002f));
  clusterBurstFieldPrepareFrame(field());
  struct Case {
    int32_t variant;
    BinaryAngle angles[3];
    float camera[3];
  };
  const Case cases[] = {
      {0, {0, 0, 0}, {0.0f, 0.0f, 0.0f}},
      {1, {turnsToAngleWrapped(0.05f), 0, 0}, {0.0f, -240000.0f, -200000.0f}},
      {2, {turnsToAngleWrapped(-0.0125f), turnsToAngleWrapped(-0.025f), 0}, {-120000.0f, 100000.0f, 0.0f}},
      {3, {0, 0, spin}, {0.0f, 0.0f, 0.0f}},
      {-1, {0, 0, 0}, {0.0f, 0.0f, 0.0f}},  // outside the range: viewpoint 0
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.variant);
    beginRenderFrame();
    gEmissions.clear();
    test::engineDraw(clusterBurstFieldClass(), field(), k.variant, 0.75f);
    ASSERT_FALSE(gEmissions.empty());
    const Emission& first = gEmissions.front();
    bool pointsDrawn = false;
    for (const Emission& e : gEmissions) {
      EXPECT_EQ(e.layer, first.layer);  // one render
      for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(e.stageAngles[i], k.angles[i]);
        EXPECT_EQ(e.camera[i], k.camera[i]);
      }
      EXPECT_EQ(e.sampleStep, 0.5f);
      if (e.shape == field()->pointNode->shape) {
        pointsDrawn = true;
        EXPECT_EQ(e.opacity, 0.75f);
      }
    }
    EXPECT_TRUE(pointsDrawn);
  }
}

}  // namespace
}  // namespace mb
