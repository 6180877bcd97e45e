#include "visuals/edition/fountain_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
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
#include "render/compose.h"
#include "render/geometry.h"
#include "render/pixel_writers.h"
#include "render/renderer.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/class_table.h"
#include "visuals/edition/emitter_ring.h"
#include "visuals/edition/fountain_field_internal.h"

namespace mb {
namespace {

constexpr int32_t kPoolCount = kFountainParticleElements + kFountainSparkElements;

// What one drawn shape received, with the poses of the groups as they stood during its render.
struct Emission {
  const RenderLayer* layer;
  const Shape* shape;
  float opacity;  // the view's fade times every opacity on the path
  BinaryAngle tilt;
  BinaryAngle counterSpin;
  BinaryAngle spin;
  float tiltY;
  float orbitX;
  float cameraZ;
  float projectionDistance;
};

std::vector<Emission> gEmissions;
const FountainField* gObserved = nullptr;

EmitResult recordShape(const ShapeContext& c) {
  const FountainField* f = gObserved;
  gEmissions.push_back(Emission{c.view->layer, c.shape, c.node->opacity, f->tiltGroup->angleX,
                                f->counterSpinGroup->angleY, f->spinGroup->angleY, f->tiltGroup->y, f->spinGroup->x,
                                f->view->camera[2], f->view->projectionDistance});
  return kEmitContinue;
}

const ShapeEmitters kRecordingEmitters = {recordShape, recordShape, recordShape};

int32_t countNodes(const SceneNode* group) {
  int32_t n = 0;
  for (const SceneNode* node = group->firstChild; node; node = node->next) ++n;
  return n;
}

// The next n draws of the shared generator, left undrawn.
std::vector<float> peekDraws(int32_t n) {
  const MathTables saved = gMathTables;
  std::vector<float> draws;
  for (int32_t i = 0; i < n; ++i) draws.push_back(randomDraw());
  gMathTables = saved;
  return draws;
}

// Draws and drops values until the next two draws satisfy the predicate.
void arrangeDraws(const std::function<bool(float, float)>& wanted) {
  for (int32_t guard = 0; guard < 100000; ++guard) {
    const std::vector<float> next = peekDraws(2);
    if (wanted(next[0], next[1])) return;
    randomDraw();
  }
  FAIL() << "no such pair of draws";
}

// A fountain field in a zero-filled block on a zero context with the basic colours, its own
// element pool and quotas, seeded tables and settable audio levels; renderView records instead
// of rasterising.
class FountainFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(5);
    runColourSchemeSelection(context_->colourAnimators, 0);
    arena_.resize(kRenderArenaSize);
    initRenderer(arena_.data(), arena_.size());
    setViewportForPicture(640, 480);
    setShapeEmitters(&kRecordingEmitters);
    storage_.resize(kPoolCount * sizeof(SceneNode) / sizeof(std::max_align_t) + 1);
    buildFreeList(&context_->poolHead, storage_.data(), sizeof(SceneNode), kPoolCount);
    quotas_[0] = ElementQuota{kFountainParticleElements, &context_->poolHead};
    quotas_[1] = ElementQuota{kFountainSparkElements, &context_->poolHead};
    block_ = test::zeroedBlock(sizeof(FountainField));
    ASSERT_TRUE(fountainFieldCreate(field(), context_.get(), quotas_, 0));
    gObserved = field();
    fountainTwinkleCounters()[0] = fountainTwinkleCounters()[1] = 0;
  }
  void TearDown() override {
    fountainFieldDestroy(field());
    // Everything came back: the pool holds all its elements again.
    EXPECT_EQ(quotas_[0].remaining, kFountainParticleElements);
    EXPECT_EQ(quotas_[1].remaining, kFountainSparkElements);
    int32_t free = 0;
    for (void* e = context_->poolHead; e; e = elementLink(e)) ++free;
    EXPECT_EQ(free, kPoolCount);
    setShapeEmitters(nullptr);
    gEmissions.clear();
    gObserved = nullptr;
  }

  FountainField* field() { return static_cast<FountainField*>(static_cast<void*>(block_.data())); }
  void setLevel(int32_t index, float level) { context_->levels.entries[index] = level; }
  void setAllLevels(float level) {
    for (float& e : context_->levels.entries) e = level;
  }
  void step(int32_t ticks = 1) {
    for (int32_t i = 0; i < ticks; ++i) fountainFieldStep(field());
  }
  // A particle of emitter i placed by hand at the head of a group.
  SceneNode* addParticle(SceneNode* group, int32_t emitter, float y, NodeMotion velocity, float scale = 1.0f) {
    auto* p = static_cast<SceneNode*>(takeElement(&quotas_[0]));
    initSceneNode(p, kTransformTranslateAligned);
    p->shape = &field()->emitters[emitter].particleShape;
    p->x = 1000.0f;
    p->y = y;
    p->z = -3000.0f;
    p->scale = scale;
    setNodeMotion(p, velocity);
    linkNodeAtHead(&group->firstChild, p);
    return p;
  }
  bool contains(const SceneNode* group, const SceneNode* node) {
    for (const SceneNode* n = group->firstChild; n; n = n->next)
      if (n == node) return true;
    return false;
  }
  std::vector<std::vector<Emission>> drawAndSplit(int32_t variant, float level) {
    beginRenderFrame();
    gEmissions.clear();
    test::engineDraw(fountainFieldClass(), field(), variant, level);
    std::vector<std::vector<Emission>> out;
    for (const Emission& e : gEmissions) {
      if (out.empty() || out.back().front().layer != e.layer) out.emplace_back();
      out.back().push_back(e);
    }
    return out;
  }

  std::unique_ptr<EngineContext> context_ = std::make_unique<EngineContext>();
  std::vector<unsigned char> arena_;
  std::vector<std::max_align_t> storage_;
  ElementQuota quotas_[2];
  std::vector<std::max_align_t> block_;
};

TEST_F(FountainFieldTest, CreateBuildsTheSceneTree) {
  FountainField* f = field();
  EXPECT_EQ(f->view->roots, f->tiltGroup);
  EXPECT_EQ(f->view->camera[2], -400000.0f);
  EXPECT_EQ(f->view->projectionDistance, 100.0f);
  EXPECT_EQ(f->view->light, fixedMaterial(3));
  EXPECT_EQ(f->tiltGroup->next, nullptr);
  EXPECT_EQ(f->tiltGroup->firstChild, f->counterSpinGroup);
  EXPECT_EQ(f->counterSpinGroup->firstChild, f->spinGroup);
  // Children were prepended: the later one comes first.
  const std::vector<std::vector<SceneNode*>> lists = {
      {f->spinGroup, f->mirroredGroup, f->plainGroup},
      {f->mirroredGroup, f->mirroredParticles, f->glowGroup},
      {f->plainGroup, f->plainParticles, f->sparkGroup},
  };
  for (const auto& l : lists) {
    EXPECT_EQ(l[0]->firstChild, l[1]);
    EXPECT_EQ(l[1]->next, l[2]);
    EXPECT_EQ(l[2]->next, nullptr);
  }
  for (SceneNode* g : {f->tiltGroup, f->counterSpinGroup, f->spinGroup})
    EXPECT_EQ(g->transformKind, kTransformRotateZYX);
  for (SceneNode* g :
       {f->plainGroup, f->mirroredGroup, f->glowGroup, f->mirroredParticles, f->plainParticles, f->sparkGroup})
    EXPECT_EQ(g->transformKind, kTransformTranslate);
  EXPECT_EQ(f->mirroredParticles->firstChild, nullptr);
  EXPECT_EQ(f->plainParticles->firstChild, nullptr);
  EXPECT_EQ(f->sparkGroup->firstChild, nullptr);

  // Glows, emitter 20 first, all dark.
  SceneNode* glow = f->glowGroup->firstChild;
  for (int32_t i = kFountainCount - 1; i >= 0; --i, glow = glow->next) {
    const FountainEmitter& e = f->emitters[i];
    ASSERT_EQ(glow, e.glowNode);
    EXPECT_EQ(glow->transformKind, kTransformRotateZYX);
    EXPECT_EQ(glow->opacity, 0.0f);
    EXPECT_EQ(glow->shape->shapeFlags, kShapeAdditive | kShapeRingDiscs);
    const Particle& disc = particlesOf(static_cast<const ParticleArray*>(glow->shape->geometry))[0];
    EXPECT_EQ(disc.size, 1500.0f);
    EXPECT_EQ(disc.innerRadius, 700.0f);
    EXPECT_EQ(disc.materialIndex, 0);
    ASSERT_EQ(glow->shape->materials->materialCount, 3);
    for (int32_t k = 0; k < 3; ++k)
      EXPECT_EQ(glow->shape->materials->entry(k), animatedMaterial(context_.get(), 2, 0, k));
    EXPECT_EQ(e.level, 0.0f);
    EXPECT_EQ(e.rate, 0.0f);
    EXPECT_EQ(e.particleShape.shapeFlags, kShapeAdditive | kShapeParticleDiscs);
    const Particle& dot = particlesOf(static_cast<const ParticleArray*>(e.particleShape.geometry))[0];
    EXPECT_EQ(dot.size, 290.0f);
    EXPECT_EQ(dot.x, 0.0f);
    EXPECT_EQ(e.particleShape.materials->materialCount, 1);
    EXPECT_EQ(e.sparkShape.shapeFlags, kShapeAdditive | kShapeSmoothMesh);
    ASSERT_EQ(e.sparkShape.materials->materialCount, 2);
    EXPECT_EQ(e.sparkShape.materials->entry(0), fixedMaterial(18));
    EXPECT_EQ(e.sparkShape.materials->entry(1), fixedMaterial(1));
  }
  EXPECT_EQ(glow, nullptr);

  // The spark disc lies flat in the ground plane, centre material 0, rim material 1.
  const MeshGeometry* disc = static_cast<const MeshGeometry*>(f->emitters[0].sparkShape.geometry);
  EXPECT_EQ(disc, f->emitters[20].sparkShape.geometry);
  float reach = 0.0f;
  for (int32_t i = 0; i < disc->vertexCount; ++i) {
    EXPECT_NEAR(disc->vertices[i].y, 0.0f, 0.001f);
    reach = std::max(reach, std::fabs(disc->vertices[i].z));
  }
  EXPECT_NEAR(reach, 500.0f, 0.01f);

  // Bases: x = -r sin a, z = r cos a.
  struct Base {
    int32_t emitter;
    float x, y, z;
  };
  const float d = 80000.0f * 0.70710677f;
  for (const Base& b :
       {Base{0, 0, 0, 0}, Base{1, 0, 0, 16000}, Base{2, -16000, 0, 0}, Base{3, 0, 0, -16000}, Base{8, 48000, 0, 0},
        Base{9, -d, 0, d}, Base{10, -d, 0, -d}, Base{11, d, 0, -d}, Base{12, d, 0, d}, Base{14, -80000, 0, 0},
        Base{17, 0, 70000, 56000}, Base{20, 56000, 70000, 0}}) {
    SCOPED_TRACE(b.emitter);
    EXPECT_EQ(f->emitters[b.emitter].position[0], b.x);
    EXPECT_EQ(f->emitters[b.emitter].position[1], b.y);
    EXPECT_EQ(f->emitters[b.emitter].position[2], b.z);
  }

  // Viewpoint clocks: only viewpoint 2 swings its tilt; viewpoint 3 spins backwards.
  const BinaryAngle phaseSteps[4] = {0, 0, 894784, 0};
  const float spins[4] = {0.00015f, 0.0001f, 0.000175f, -0.0001f};
  for (int32_t v = 0; v < 4; ++v) {
    EXPECT_EQ(f->viewpoints[v].phaseStep, phaseSteps[v]);
    EXPECT_EQ(f->viewpoints[v].spinStep, turnsToAngleWrapped(spins[v]));
  }
  EXPECT_EQ(static_cast<int32_t>(f->viewpoints[3].spinStep), -429496);
  EXPECT_EQ(static_cast<int32_t>(f->viewpoints[3].counterSpinStep), 644244);
}

TEST_F(FountainFieldTest, NothingRunsBeforeTheFirstSetMode) {
  setAllLevels(1.0f);
  step(100);
  fountainFieldPrepareFrame(field());
  EXPECT_EQ(quotas_[0].remaining, kFountainParticleElements);
  for (const FountainEmitter& e : field()->emitters) EXPECT_EQ(e.glowNode->opacity, 0.0f);
  EXPECT_TRUE(drawAndSplit(0, 1.0f).empty());  // nothing visible is drawn
}

// Which emitters each mode runs.
TEST_F(FountainFieldTest, SetModeFadesTheNamedEmittersInAndTheOthersOut) {
  const std::vector<std::set<int32_t>> named = {
      {0, 9, 10, 11, 12, 13, 14, 15, 16},
      {0, 13, 14, 15, 16},
      {0, 9, 10, 11, 12},
      {1, 2, 3, 4, 9, 10, 11, 12, 13, 14, 15, 16},
      {0, 9, 10, 11, 12, 13, 14, 15, 16},
      {9, 10, 11, 12, 17, 18, 19, 20},
      {2, 4, 6, 8, 14, 16},
      {1, 3, 5, 7, 13, 15},
      {0, 9, 10, 11, 12, 13, 14, 15, 16},
      {0, 9, 10, 11, 12, 13, 14, 15, 16},
      {},  // outside 0..9: everything fades out
  };
  for (int32_t mode : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}) {
    SCOPED_TRACE(mode);
    fountainFieldSetMode(field(), mode);
    for (int32_t i = 0; i < kFountainCount; ++i) {
      const bool in = named[mode < 0 ? 10 : mode].count(i) != 0;
      EXPECT_EQ(field()->emitters[i].rate, in ? 1.0f / 60.0f : -1.0f / 60.0f) << "emitter " << i;
      if (in) {
        EXPECT_GT(field()->emitters[i].count, 0);
      }
    }
  }
}

TEST_F(FountainFieldTest, SetModeCopiesTheTableRow) {
  struct Case {
    int32_t mode, emitter;
    int32_t colour, levelIndex;
    float base, gain, spread;
    int32_t count;
    float skip;
    BinaryAngle direction, directionStep;
    float elevationTurns;
    BinaryAngle spacing;
    float jitter, verticalJitter;
  };
  const Case cases[] = {
      {0, 10, 2, 50, 1500, 2000, 5, 6, 0.2f, 0, 0, 0.24f, 0, 0.02f, 0.02f},
      {1, 13, 0, 50, 1000, 3500, 5, 4, 0.1f, 0x80000000u, turnsToAngleWrapped(0.005f), 0.22f, 0x80000000u, 0.051f,
       0.02f},
      {3, 9, 2, 50, 1000, 5000, 30, 5, 0.2f, turnsToAngleWrapped(-0.425f), 0, 0.19f, 1, 0.05f, 0.03f},
      {3, 4, 1, 54, 2000, 5000, 5, 5, 0.2f, 0xC0000000u, 0, 0.23f, 1, 0.05f, 0.02f},
      {4, 11, 2, 50, 1000, 7000, 30, 5, 0.2f, turnsToAngleWrapped(-0.12f), 0, 0.2f, 1, 0.05f, 0.03f},
      {5, 19, 1, 62, 1000, 2500, 20, 14, 0.9f, turnsToAngleWrapped(0.244f), turnsToAngleWrapped(0.0025f), 0.225f,
       0x40000000u, 0.01f, 0.01f},
      {6, 4, 0, 52, 1000, 3000, 5, 7, 0.2f, 0, 0, 0.16f, 0x80000000u, 0.005f, 0.002f},
      {7, 5, 5, 54, 2000, 2000, 2, 7, 0.2f, 0, turnsToAngleWrapped(0.003f), 0.234f, 0x40000000u, 0.00005f, 0.00005f},
      {8, 12, 2, 58, 3000, 3000, 5, 9, 0.2f, 0xC0000000u, turnsToAngleWrapped(0.001f), 0.24f, 0x80000000u, 0, 0},
      {8, 14, 3, 46, 1700, 2000, 5, 5, 0.2f, 0, turnsToAngleWrapped(0.01f), 0.245f, turnsToAngleWrapped(0.2f), 0.0002f,
       0.0002f},
      {9, 0, 1, 62, 2000, 5000, 1, 20, 0.2f, 0, turnsToAngleWrapped(0.001f), 0.22f, 0x40000000u, 0.0001f, 0.0001f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " emitter " << k.emitter);
    fountainFieldSetMode(field(), k.mode);
    const FountainEmitter& e = field()->emitters[k.emitter];
    EXPECT_EQ(e.colour, k.colour);
    EXPECT_EQ(e.levelIndex, k.levelIndex);
    EXPECT_EQ(e.speedBase, k.base);
    EXPECT_EQ(e.speedGain, k.gain);
    EXPECT_EQ(e.speedSpread, k.spread);
    EXPECT_EQ(e.count, k.count);
    EXPECT_EQ(e.skipFactor, k.skip);
    EXPECT_EQ(e.direction, k.direction);
    EXPECT_EQ(e.directionStep, k.directionStep);
    EXPECT_EQ(e.elevation, static_cast<float>(turnsToAngleWrapped(k.elevationTurns)));
    EXPECT_EQ(e.spacing, k.spacing);
    EXPECT_EQ(e.jitter, k.jitter);
    EXPECT_EQ(e.verticalJitter, k.verticalJitter);
  }
  EXPECT_EQ(turnsToAngleWrapped(0.575f), turnsToAngleWrapped(-0.425f));
}

// An emitter fading out keeps its parameters and colour; every emitter's lists follow its colour,
// so particles in flight change colour with it.
TEST_F(FountainFieldTest, SetModeRecoloursEveryEmitterAndItsParticlesInFlight) {
  setAllLevels(1.0f);
  fountainFieldSetMode(field(), 7);  // emitter 1 colour 6
  step(3);
  ASSERT_GT(countNodes(field()->plainParticles) + countNodes(field()->mirroredParticles), 0);
  fountainFieldSetMode(field(), 3);  // emitter 1 colour 1, emitter 5 out of the mode
  for (int32_t i = 0; i < kFountainCount; ++i) {
    const FountainEmitter& e = field()->emitters[i];
    Material* colour = animatedMaterial(context_.get(), 1, 0, e.colour);
    EXPECT_EQ(e.particleShape.materials->entry(0), colour);
    EXPECT_EQ(e.sparkShape.materials->entry(0), colour);
    EXPECT_EQ(e.sparkShape.materials->entry(1), fixedMaterial(1));
    EXPECT_EQ(e.glowNode->shape->materials->entry(0), colour);
    EXPECT_EQ(e.glowNode->shape->materials->entry(1), colour);
    EXPECT_EQ(e.glowNode->shape->materials->entry(2), animatedMaterial(context_.get(), 2, 0, 0));
  }
  EXPECT_EQ(field()->emitters[1].colour, 1);
  EXPECT_EQ(field()->emitters[5].colour, 5);  // kept while it fades out
  EXPECT_EQ(field()->emitters[5].count, 7);
  for (SceneNode* group : {field()->plainParticles, field()->mirroredParticles})
    for (SceneNode* p = group->firstChild; p; p = p->next)
      EXPECT_EQ(p->shape->materials->entry(0), animatedMaterial(context_.get(), 1, 0, emitterOfParticle(p)->colour));
}

TEST_F(FountainFieldTest, FadesTakeSixtyOneTicksAndOnlyFadingInOrFullEmittersLaunch) {
  setAllLevels(1.0f);
  fountainFieldSetMode(field(), 0);
  FountainEmitter& e = field()->emitters[0];
  step(60);
  EXPECT_LT(e.level, 1.0f);
  EXPECT_GT(e.rate, 0.0f);
  step();
  EXPECT_EQ(e.level, 1.0f);
  EXPECT_EQ(e.rate, 0.0f);
  int32_t before = quotas_[0].remaining;
  step();
  EXPECT_LT(quotas_[0].remaining, before);  // full: it launches

  fountainFieldSetMode(field(), 0);  // named again: fades in from where it is
  EXPECT_EQ(e.level, 1.0f);
  EXPECT_GT(e.rate, 0.0f);
  step();
  EXPECT_EQ(e.rate, 0.0f);

  fountainFieldSetMode(field(), 10);
  const int32_t particles = countNodes(field()->plainParticles) + countNodes(field()->mirroredParticles);
  before = quotas_[0].remaining;
  step();
  EXPECT_GE(quotas_[0].remaining, before);  // no launch while fading out
  EXPECT_LE(countNodes(field()->plainParticles) + countNodes(field()->mirroredParticles), particles);
  step(59);
  EXPECT_GT(e.level, 0.0f);
  step();
  EXPECT_EQ(e.level, 0.0f);
  EXPECT_EQ(e.rate, 0.0f);
}

// The first try of a tick, draw by draw: the skip chance, the speed, the direction (random
// without a spacing), the two jitters, the start along the path, the two offsets and the mirror
// chance. A quota of one element leaves exactly that particle.
TEST_F(FountainFieldTest, LaunchFollowsItsDrawsInOrder) {
  struct Case {
    int32_t mode;
    float level;
  };
  for (const Case& k : {Case{0, 1.0f}, Case{2, 1.0f}, Case{2, 0.25f}, Case{0, 0.0f}}) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " level " << k.level);
    fountainFieldSetMode(field(), k.mode);
    FountainEmitter& e = field()->emitters[0];
    const BinaryAngle direction = e.direction;
    setAllLevels(k.level);
    quotas_[0].remaining = 1;
    arrangeDraws([&](float u, float) { return u > e.skipFactor * (1.0f - k.level); });
    const std::vector<float> u = peekDraws(11);
    int32_t i = 1;  // u[0] is the skip chance
    const float speed0 = e.speedGain * k.level + e.speedBase;
    const float speed = speed0 - 0.5f * e.speedSpread + u[i++] * e.speedSpread;
    float hx, hz;
    if (e.spacing == 0) {
      sinCos(static_cast<BinaryAngle>(static_cast<int64_t>(u[i++] * 4294967296.0f)), &hx, &hz);
    } else {
      const BinaryAngle g = static_cast<BinaryAngle>(static_cast<int32_t>(e.directionStep) / e.count);
      sinCos(direction + g, &hx, &hz);
    }
    float sinE, cosE;
    sinCos(static_cast<BinaryAngle>(static_cast<int64_t>(e.elevation)), &sinE, &cosE);
    hx *= cosE;
    hz *= cosE;
    const float vertical = sinE + (-0.5f * e.verticalJitter + u[i++] * e.verticalJitter);
    hx += -0.5f * e.jitter + u[i++] * e.jitter;
    hz += -0.5f * e.jitter + u[i++] * e.jitter;
    const float vx = hx * speed, vy = vertical * speed, vz = hz * speed;
    const float along = u[i++];
    const float x = vx * along + e.position[0] + (-500.0f + u[i++] * 1000.0f);
    const float y = vy * along + e.position[1];
    const float z = vz * along + e.position[2] + (-500.0f + u[i++] * 1000.0f);
    const bool mirrored = u[i++] <= 0.3f;

    step();
    EXPECT_EQ(e.direction, direction + e.directionStep);
    SceneNode* group = mirrored ? field()->mirroredParticles : field()->plainParticles;
    ASSERT_EQ(countNodes(group), 1);
    EXPECT_EQ(countNodes(mirrored ? field()->plainParticles : field()->mirroredParticles), 0);
    SceneNode* p = group->firstChild;
    EXPECT_EQ(p->transformKind, kTransformTranslateAligned);
    EXPECT_EQ(p->shape, &e.particleShape);
    EXPECT_EQ(p->opacity, 1.0f);
    EXPECT_EQ(p->scale, 1.0f);
    EXPECT_EQ(p->firstChild, nullptr);
    const NodeMotion v = nodeMotion(p);
    EXPECT_EQ(v.a, vx);
    EXPECT_EQ(v.b, vy);
    EXPECT_EQ(v.c, vz);
    EXPECT_EQ(p->x, x);
    EXPECT_EQ(p->y, y);
    EXPECT_EQ(p->z, z);
    EXPECT_GT(vy, 0.9f * speed);  // steeply upwards
    unlinkNode(p);
    returnElement(&quotas_[0], p);
    quotas_[0].remaining = kFountainParticleElements;
  }
}

// Tries within a tick spread the direction step evenly and step by the spacing; with a spacing of
// one unit they all go the same way.
TEST_F(FountainFieldTest, TriesOfATickSpreadByTheSpacing) {
  setAllLevels(1.0f);
  fountainFieldSetMode(field(), 6);  // emitter 2: spacing 1/2 turn, jitter 0.005
  step();
  std::vector<float> sideways;
  for (SceneNode* group : {field()->plainParticles, field()->mirroredParticles})
    for (SceneNode* p = group->firstChild; p; p = p->next)
      if (emitterOfParticle(p) == &field()->emitters[2]) sideways.push_back(nodeMotion(p).c / nodeMotion(p).b);
  ASSERT_EQ(sideways.size(), 7u);
  int32_t forwards = 0;
  for (float s : sideways) forwards += s > 0.0f ? 1 : 0;
  EXPECT_TRUE(forwards == 3 || forwards == 4);  // alternate tries go opposite ways
}

// Ground contact, with the two draws it makes arranged: the spark chance 0.05 s, then either the
// bounce factor (hard landings) or the vanish chance 0.5.
TEST_F(FountainFieldTest, GroundContactBouncesSlidesOrVanishes) {
  enum Outcome { kBounce, kSlide, kVanish };
  struct Case {
    float vy;  // before the tick
    bool spark;
    bool lowSecond;
    Outcome outcome;
  };
  const Case cases[] = {
      {-2500.0f, true, false, kBounce}, {-2000.0f, false, true, kBounce}, {-2000.0f, false, false, kBounce},
      {-1999.0f, false, true, kVanish}, {-1200.0f, true, false, kSlide},  {-1200.0f, true, true, kVanish},
      {-100.0f, false, false, kSlide},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.vy << " spark " << k.spark << " low " << k.lowSecond);
    const float s = std::min(-k.vy * 0.0005f, 1.0f);
    SceneNode* p = addParticle(field()->plainParticles, 5, 50.0f, NodeMotion{300.0f, k.vy, -100.0f});
    arrangeDraws([&](float u0, float u1) { return (u0 <= 0.05f * s) == k.spark && (u1 <= 0.5f) == k.lowSecond; });
    const std::vector<float> u = peekDraws(2);
    const int32_t sparks = countNodes(field()->sparkGroup);
    step();
    const float landedY = 50.0f + k.vy;
    if (k.spark) {
      ASSERT_EQ(countNodes(field()->sparkGroup), sparks + 1);
      const SceneNode* spark = field()->sparkGroup->firstChild;
      EXPECT_EQ(spark->transformKind, kTransformTranslate);
      EXPECT_EQ(spark->shape, &field()->emitters[5].sparkShape);
      EXPECT_EQ(spark->x, 1300.0f);
      EXPECT_EQ(spark->y, landedY);
      EXPECT_EQ(spark->z, -3100.0f);
      const NodeMotion m = nodeMotion(spark);
      EXPECT_EQ(m.a, 300.0f * 0.4f);
      EXPECT_EQ(m.b, -100.0f * 0.4f);
      EXPECT_EQ(m.c, s);
    } else {
      EXPECT_EQ(countNodes(field()->sparkGroup), sparks);
    }
    if (k.outcome == kVanish) {
      EXPECT_FALSE(contains(field()->plainParticles, p));
      continue;
    }
    ASSERT_TRUE(contains(field()->plainParticles, p));
    const NodeMotion v = nodeMotion(p);
    if (k.outcome == kBounce) {
      const float bounce = 0.1f + u[1] * 0.2f;
      EXPECT_EQ(p->y, -0.6f * landedY);
      EXPECT_EQ(p->scale, 0.7f);
      EXPECT_EQ(v.a, 300.0f * 0.6f * 0.995f);
      EXPECT_EQ(v.b, -bounce * k.vy * 0.995f - 200.0f);
      EXPECT_EQ(v.c, -100.0f * 0.6f * 0.995f);
    } else {  // slides: no flight damping this tick
      EXPECT_EQ(p->y, landedY);
      EXPECT_EQ(p->scale, 0.6f);
      EXPECT_EQ(v.a, 300.0f * 0.6f);
      EXPECT_EQ(v.b, k.vy);
      EXPECT_EQ(v.c, -100.0f * 0.6f);
    }
    unlinkNode(p);
    returnElement(&quotas_[0], p);
  }
}

TEST_F(FountainFieldTest, HardLandingsNeverVanish) {
  std::vector<SceneNode*> particles;
  for (int32_t i = 0; i < 300; ++i)
    particles.push_back(addParticle(field()->mirroredParticles, i % 21, 1.0f, NodeMotion{0.0f, -2000.0f, 0.0f}));
  step();
  EXPECT_EQ(countNodes(field()->mirroredParticles), 300);
  for (const SceneNode* p : particles) EXPECT_GT(p->y, 0.0f);
}

TEST_F(FountainFieldTest, FlightAndSlideSteps) {
  SceneNode* flying = addParticle(field()->plainParticles, 0, 10000.0f, NodeMotion{10.0f, 500.0f, -20.0f});
  SceneNode* sliding = addParticle(field()->plainParticles, 0, 0.0f, NodeMotion{50.0f, -700.0f, 25.0f}, 0.6f);
  step();
  EXPECT_EQ(flying->x, 1010.0f);
  EXPECT_EQ(flying->y, 10500.0f);
  EXPECT_EQ(flying->z, -3020.0f);
  NodeMotion v = nodeMotion(flying);
  EXPECT_EQ(v.a, 10.0f * 0.995f);
  EXPECT_EQ(v.b, 500.0f * 0.995f - 200.0f);
  EXPECT_EQ(v.c, -20.0f * 0.995f);
  EXPECT_EQ(sliding->x, 1050.0f);
  EXPECT_EQ(sliding->y, 0.0f);
  EXPECT_EQ(sliding->z, -2975.0f);
  EXPECT_EQ(sliding->scale, 0.6f - 1.0f / 84.0f);
  v = nodeMotion(sliding);
  EXPECT_EQ(v.a, 50.0f * 0.96f);
  EXPECT_EQ(v.b, -700.0f);
  EXPECT_EQ(v.c, 25.0f * 0.96f);
  unlinkNode(flying);
  returnElement(&quotas_[0], flying);
  // A slide from scale 0.6 ends on its 51st tick.
  int32_t ticks = 1;
  while (contains(field()->plainParticles, sliding) && ticks < 100) {
    step();
    ++ticks;
  }
  EXPECT_EQ(ticks, 51);
  EXPECT_EQ(quotas_[0].remaining, kFountainParticleElements);
}

TEST_F(FountainFieldTest, SparksGlideFadeAndEnd) {
  SceneNode* p = addParticle(field()->plainParticles, 3, 10.0f, NodeMotion{100.0f, -3000.0f, 50.0f});
  arrangeDraws([](float u0, float) { return u0 <= 0.05f; });
  step();
  ASSERT_EQ(countNodes(field()->sparkGroup), 1);
  SceneNode* spark = field()->sparkGroup->firstChild;
  EXPECT_EQ(quotas_[1].remaining, kFountainSparkElements - 1);
  fountainFieldPrepareFrame(field());
  EXPECT_FLOAT_EQ(spark->opacity, 0.3f);
  EXPECT_FLOAT_EQ(spark->scale, 1.0f);
  unlinkNode(p);
  returnElement(&quotas_[0], p);

  step();  // first moved in the next tick
  EXPECT_EQ(spark->x, 1100.0f + 40.0f);
  EXPECT_EQ(spark->z, -2950.0f + 20.0f);
  EXPECT_EQ(nodeMotion(spark).a, 40.0f * 0.96f);
  EXPECT_EQ(nodeMotion(spark).c, 1.0f - 0.02f);
  fountainFieldPrepareFrame(field());
  EXPECT_FLOAT_EQ(spark->opacity, 0.3f * 0.98f);
  EXPECT_FLOAT_EQ(spark->scale, 7.0f * 0.02f + 1.0f);
  int32_t ticks = 1;
  while (countNodes(field()->sparkGroup) == 1 && ticks < 100) {
    step();
    ++ticks;
  }
  EXPECT_EQ(ticks, 51);  // life 1 lasts 50 ticks of 0.02
  EXPECT_EQ(quotas_[1].remaining, kFountainSparkElements);
}

// Used-up quotas: the spark or the launch is skipped and everything else goes on.
TEST_F(FountainFieldTest, UsedUpQuotasSkipSilently) {
  quotas_[1].remaining = 0;
  SceneNode* p = addParticle(field()->plainParticles, 3, 10.0f, NodeMotion{0.0f, -3000.0f, 0.0f});
  arrangeDraws([](float u0, float) { return u0 <= 0.05f; });
  step();
  EXPECT_EQ(countNodes(field()->sparkGroup), 0);
  EXPECT_TRUE(contains(field()->plainParticles, p));
  EXPECT_EQ(p->scale, 0.7f);
  quotas_[1].remaining = kFountainSparkElements;
  unlinkNode(p);
  returnElement(&quotas_[0], p);

  setAllLevels(1.0f);
  fountainFieldSetMode(field(), 1);
  const int32_t held = kFountainParticleElements - quotas_[0].remaining;
  const int32_t left = quotas_[0].remaining;
  quotas_[0].remaining = 0;
  step(5);
  EXPECT_EQ(countNodes(field()->plainParticles) + countNodes(field()->mirroredParticles), held);
  quotas_[0].remaining = left;
}

TEST_F(FountainFieldTest, PrepareFramePlacesAndLightsTheGlows) {
  setLevel(kFountainGlowLevel, 0.5f);
  fountainFieldSetMode(field(), 5);
  step(30);
  fountainFieldPrepareFrame(field());
  for (int32_t i = 0; i < kFountainCount; ++i) {
    const FountainEmitter& e = field()->emitters[i];
    EXPECT_EQ(e.glowNode->x, e.position[0]);
    EXPECT_EQ(e.glowNode->y, e.position[1]);
    EXPECT_EQ(e.glowNode->z, e.position[2]);
    EXPECT_EQ(e.glowNode->opacity, (0.6f * 0.5f + 0.1f) * e.level);
    EXPECT_EQ(e.level > 0.0f, (i >= 9 && i <= 12) || i >= 17) << i;
  }
}

// Per viewpoint: two renders (the mirror image first), the camera and the group poses.
TEST_F(FountainFieldTest, ViewpointsPoseTheFieldAndRenderTwice) {
  setAllLevels(1.0f);
  fountainFieldSetMode(field(), 0);
  step(40);
  fountainFieldPrepareFrame(field());
  const FountainField* f = field();
  struct Case {
    int32_t variant;
    float cameraZ, distance, offsetY, orbitX;
  };
  for (const Case& k :
       {Case{0, -400000.0f, 180.0f, -25000.0f, 0.0f}, Case{1, -150000.0f, 60.0f, -15000.0f, 0.0f},
        Case{2, -300000.0f, 130.0f, -5000.0f, 0.0f}, Case{3, -300000.0f, 150.0f, -40000.0f, 20000.0f}}) {
    SCOPED_TRACE(k.variant);
    const ViewpointState& s = f->viewpoints[k.variant];
    const auto renders = drawAndSplit(k.variant, 0.5f);
    ASSERT_EQ(renders.size(), 2u);
    for (const auto& r : renders) {
      const Emission& e = r.front();
      EXPECT_EQ(e.cameraZ, k.cameraZ);
      EXPECT_EQ(e.projectionDistance, k.distance);
      EXPECT_EQ(e.tiltY, k.offsetY);
      EXPECT_EQ(e.orbitX, k.orbitX);
      EXPECT_EQ(e.spin, s.spin);
      EXPECT_EQ(e.counterSpin, k.orbitX != 0.0f ? s.counterSpin : 0u);
      float sine, cosine;
      sinCos(s.phase, &sine, &cosine);
      const CameraPreset& preset = kFountainCameraPresets[k.variant];
      EXPECT_EQ(e.tilt, turnsToAngleWrapped(preset.tiltBase + preset.tiltAmplitude * cosine));
    }
    // The mirror pass shows mirrored particles (0.3 x 0.6) and glows, no plain particle or spark.
    for (const Emission& e : renders[0]) {
      const bool glow = (e.shape->shapeFlags & kShapeKindMask) == kShapeRingDiscs;
      if (!glow) {
        EXPECT_EQ(e.shape->shapeFlags & kShapeKindMask, static_cast<uint32_t>(kShapeParticleDiscs));
        EXPECT_FLOAT_EQ(e.opacity, 0.5f * 0.6f * 0.3f);
      }
    }
    EXPECT_GT(renders[1].size(), renders[0].size());
  }
  EXPECT_EQ(f->mirroredGroup->opacity, 1.0f);
  EXPECT_EQ(f->plainGroup->opacity, 1.0f);
}

TEST_F(FountainFieldTest, OnlyViewpointTwoSwingsItsTilt) {
  float lowest = 0.0f, highest = -1.0f;
  for (int32_t tick = 0; tick < 4800; tick += 40) {
    drawAndSplit(2, 1.0f);
    const float turns = static_cast<float>(static_cast<int32_t>(field()->tiltGroup->angleX)) / 4294967296.0f;
    lowest = std::min(lowest, turns);
    highest = std::max(highest, turns);
    for (int32_t v : {0, 1, 3}) {
      drawAndSplit(v, 1.0f);
      EXPECT_EQ(field()->tiltGroup->angleX, 0u);
    }
    step(40);
  }
  EXPECT_NEAR(lowest, -0.14f, 1e-4f);
  EXPECT_NEAR(highest, -0.06f, 1e-4f);
}

// Viewpoint 3's counter-spin turns at -1.5 times the spin, steadily: across the tick where the
// spin wraps from -1/2 to +1/2 turn it moves by its usual step (a product of the wrapped spin
// would jump by half a turn there).
TEST_F(FountainFieldTest, CounterSpinTurnsSteadilyAcrossTheSpinWrap) {
  const ViewpointState& s = field()->viewpoints[3];
  BinaryAngle previous = 0;
  bool wrapped = false;
  for (int32_t tick = 1; tick <= 10100; ++tick) {
    const int32_t spinBefore = static_cast<int32_t>(s.spin);
    step();
    const int32_t spin = static_cast<int32_t>(s.spin);
    if (spin > spinBefore) {
      wrapped = true;
      // The formula on the wrapped spin would jump here.
      const auto product = [](int32_t a) { return static_cast<int64_t>(-1.5 * static_cast<double>(a)); };
      EXPECT_GT(std::llabs(product(spin) - product(spinBefore)), int64_t{1} << 31);
    }
    if (tick % 97 != 0 && tick != 5001 && tick != 5000) continue;
    drawAndSplit(3, 1.0f);
    const BinaryAngle angle = field()->counterSpinGroup->angleY;
    EXPECT_EQ(angle, static_cast<BinaryAngle>(644244u * static_cast<uint32_t>(tick)));
    if (tick == 5001) {
      EXPECT_EQ(angle - previous, 644244u);
    }
    if (tick < 5000) {
      EXPECT_EQ(angle, static_cast<BinaryAngle>(static_cast<int64_t>(-1.5 * static_cast<double>(spin))));
    }
    previous = angle;
  }
  EXPECT_TRUE(wrapped);
  for (int32_t v : {0, 1, 2}) {
    drawAndSplit(v, 1.0f);
    EXPECT_EQ(field()->counterSpinGroup->angleY, 0u);
  }
}

// The counters count through every particle drawn, in both draws of a cross-fade frame; both
// passes leave every position as it was.
TEST_F(FountainFieldTest, TwinkleCountsThroughEveryParticleDrawn) {
  std::vector<SceneNode*> mirrored, plain;
  for (int32_t i = 0; i < 150; ++i) {
    mirrored.push_back(
        addParticle(field()->mirroredParticles, 0, 100.0f + static_cast<float>(i) * 0.37f, NodeMotion{0, 0, 0}));
  }
  for (int32_t i = 0; i < 30; ++i) plain.push_back(addParticle(field()->plainParticles, 0, 5.0f, NodeMotion{0, 0, 0}));
  fountainFieldPrepareFrame(field());
  std::vector<float> ys;
  for (const SceneNode* p : mirrored) ys.push_back(p->y);
  std::vector<float> glowYs;
  for (const FountainEmitter& e : field()->emitters) glowYs.push_back(e.glowNode->y);

  auto expectTwinkle = [](const SceneNode* group, int32_t start) {
    int32_t counter = start;
    for (const SceneNode* p = group->firstChild; p; p = p->next) {
      counter = counter + 1 == 100 ? 0 : counter + 1;
      const float want = counter == 0 ? 1.0f : counter % 2 == 1 ? 0.25f : 0.4f;
      EXPECT_EQ(p->opacity, want) << counter;
    }
    return counter;
  };
  beginRenderFrame();
  fountainFieldDraw(field(), 1, 1.0f, 1.0f);
  EXPECT_EQ(expectTwinkle(field()->mirroredParticles, 0), 50);
  EXPECT_EQ(expectTwinkle(field()->plainParticles, 0), 30);
  EXPECT_EQ(fountainTwinkleCounters()[0], 50);
  EXPECT_EQ(fountainTwinkleCounters()[1], 30);
  fountainFieldDraw(field(), 3, 1.0f, 1.0f);  // the other viewpoint of a cross-fade
  EXPECT_EQ(expectTwinkle(field()->mirroredParticles, 50), 0);
  EXPECT_EQ(fountainTwinkleCounters()[0], 0);
  EXPECT_EQ(fountainTwinkleCounters()[1], 60);
  for (size_t i = 0; i < mirrored.size(); ++i) EXPECT_EQ(mirrored[i]->y, ys[i]);
  for (size_t i = 0; i < glowYs.size(); ++i) EXPECT_EQ(field()->emitters[i].glowNode->y, glowYs[i]);
  fountainTwinkleCounters()[0] = fountainTwinkleCounters()[1] = 0;
}

TEST_F(FountainFieldTest, VariantOutsideTheRangeDrawsViewpointZero) {
  fountainFieldSetMode(field(), 0);
  step(5);
  fountainFieldPrepareFrame(field());
  for (int32_t v : {-1, 4, 1000}) {
    const auto renders = drawAndSplit(v, 1.0f);
    ASSERT_EQ(renders.size(), 2u);
    EXPECT_EQ(renders[0].front().cameraZ, -400000.0f);
  }
}

// Both quotas full and the field drawn on two layers, as in a viewpoint cross-fade: four renders
// of up to 10,400 particles each. The renderer drops what does not fit in its arena and the
// picture is still written.
TEST_F(FountainFieldTest, FullQuotasDrawnTwiceStayInsideTheArena) {
  runColourSchemeSelection(context_->colourAnimators, 1);
  for (int i = 0; i < 200; ++i) stepColourAnimators(context_->colourAnimators);
  for (int32_t i = 0; quotas_[0].remaining > 0; ++i) {
    SceneNode* group = i % 3 == 0 ? field()->mirroredParticles : field()->plainParticles;
    SceneNode* p = addParticle(group, i % kFountainCount, 1000.0f + static_cast<float>(i / 100) * 500.0f,
                               NodeMotion{0.0f, 0.0f, 0.0f});
    p->x = static_cast<float>(i % 100) * 1000.0f - 50000.0f;
    p->z = static_cast<float>(i % 37) * 2000.0f - 37000.0f;
  }
  for (int32_t i = 0; i < kFountainSparkElements; ++i) {
    auto* spark = static_cast<SceneNode*>(takeElement(&quotas_[1]));
    initSceneNode(spark, kTransformTranslate);
    spark->shape = &field()->emitters[i % kFountainCount].sparkShape;
    spark->x = static_cast<float>(i) * 200.0f - 40000.0f;
    setNodeMotion(spark, NodeMotion{0.0f, 0.0f, 0.5f});
    linkNodeAtHead(&field()->sparkGroup->firstChild, spark);
  }
  fountainFieldSetMode(field(), 0);
  step(61);
  fountainFieldPrepareFrame(field());
  setShapeEmitters(nullptr);  // the real emitters
  constexpr int32_t kWidth = 160, kHeight = 120;
  setViewportForPicture(kWidth, kHeight);
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  const FrameTarget target = {pixels.data(), 3, kWidth * 3, writeGradientSpan, writeSolidSpan, writePixel};
  beginRenderFrame();
  fountainFieldDraw(field(), 0, 1.0f, 0.5f);
  fountainFieldDraw(field(), 3, 1.0f, 0.5f);
  ASSERT_TRUE(composeFrameRows(target, kWidth, kHeight));
  int32_t lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 3) lit += pixels[i] | pixels[i + 1] | pixels[i + 2] ? 1 : 0;
  EXPECT_GT(lit, 0);
}

}  // namespace
}  // namespace mb
