#include "visuals/edition/fountain_field.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "base/alloc_tree.h"
#include "base/element_pool.h"
#include "base/math_tables.h"
#include "engine/audio_levels.h"
#include "engine/class_adapter.h"
#include "engine/colours.h"
#include "engine/tick.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "render/renderer.h"
#include "visuals/edition/emitter_ring.h"
#include "visuals/edition/fountain_field_internal.h"

namespace mb {

const CameraPreset kFountainCameraPresets[kFountainViewpointCount] = {
    {-400000.0f, 0.0f, 0.0f, 0.0f, 0.00015f, 0.0f, -25000.0f, 0.0f, 180.0f},
    {-150000.0f, 0.0f, 0.0f, 0.0f, 0.0001f, 0.0f, -15000.0f, 0.0f, 60.0f},
    {-300000.0f, -0.1f, 0.04f, 120.0f, 0.000175f, 0.0f, -5000.0f, 0.0f, 130.0f},
    {-300000.0f, 0.0f, 0.0f, 0.0f, -0.0001f, 0.0f, -40000.0f, 20000.0f, 150.0f},
};

namespace {

constexpr float kFadeRate = 1.0f / 60.0f;  // a fade takes 60 ticks
constexpr float kGravity = 200.0f;
constexpr float kAirDamping = 0.995f;
constexpr float kGroundDamping = 0.96f;  // sliding particles and sparks
constexpr float kSlideShrink = 1.0f / 84.0f;
constexpr float kSparkDecay = 0.02f;
constexpr float kMirroredShare = 0.3f;
constexpr float kOneUnit = -1.0f;  // a spacing of one BinaryAngle unit: every try of a tick in direction d

int32_t gTwinkle[2];  // [0] mirrored particles, [1] plain particles

// One row of the mode table: up to four emitters with their starting directions (turns) and the
// parameters they share.
struct ModeRow {
  int32_t mode;
  int32_t emitterCount;
  int32_t emitters[4];
  float directions[4];
  int32_t colour;
  int32_t levelIndex;
  float speedBase;
  float speedGain;
  float speedSpread;
  int32_t count;
  float skipFactor;
  float directionStep;  // turns
  float elevation;      // turns
  float spacing;        // turns, or kOneUnit
  float jitter;
  float verticalJitter;
};

constexpr ModeRow kModeTable[] = {
    {0, 1, {0}, {0.0f}, 1, 62, 3000.0f, 2500.0f, 5.0f, 14, 0.2f, 0.0f, 0.244f, 0.0f, 0.025f, 0.025f},
    {0, 3, {9, 11, 12}, {0.0f, 0.0f, 0.0f}, 2, 50, 1500.0f, 2000.0f, 5.0f, 5, 0.2f, 0.0f, 0.24f, 0.0f, 0.02f, 0.02f},
    {0, 1, {10}, {0.0f}, 2, 50, 1500.0f, 2000.0f, 5.0f, 6, 0.2f, 0.0f, 0.24f, 0.0f, 0.02f, 0.02f},
    {0, 2, {13, 15}, {0.0f, 0.0f}, 3, 58, 1700.0f, 1300.0f, 5.0f, 5, 0.2f, 0.0f, 0.24f, 0.0f, 0.02f, 0.02f},
    {0, 2, {14, 16}, {0.0f, 0.0f}, 3, 62, 1700.0f, 1300.0f, 5.0f, 5, 0.2f, 0.0f, 0.24f, 0.0f, 0.02f, 0.02f},

    {1, 1, {0}, {0.0f}, 1, 62, 2000.0f, 4000.0f, 5.0f, 24, 0.1f, 0.0f, 0.22f, 0.0f, 0.01f, 0.01f},
    {1,
     4,
     {13, 14, 15, 16},
     {0.5f, 0.0f, 0.5f, 0.0f},
     0,
     50,
     1000.0f,
     3500.0f,
     5.0f,
     4,
     0.1f,
     0.005f,
     0.22f,
     0.5f,
     0.051f,
     0.02f},

    {2, 1, {0}, {0.5f}, 1, 50, 2000.0f, 5000.0f, 5.0f, 20, 0.2f, 0.01f, 0.22f, 0.2f, 0.01f, 0.01f},
    {2, 2, {9, 11}, {0.5f, 0.5f}, 1, 54, 1000.0f, 2000.0f, 5.0f, 5, 0.2f, 0.005f, 0.22f, 0.2f, 0.015f, 0.01f},
    {2, 2, {10, 12}, {0.5f, 0.5f}, 2, 58, 1000.0f, 2000.0f, 5.0f, 5, 0.2f, 0.005f, 0.22f, 0.2f, 0.015f, 0.01f},

    {3, 2, {1, 3}, {0.5f, 0.0f}, 1, 58, 2000.0f, 5000.0f, 5.0f, 5, 0.2f, 0.0f, 0.23f, kOneUnit, 0.05f, 0.02f},
    {3, 2, {2, 4}, {0.25f, -0.25f}, 1, 54, 2000.0f, 5000.0f, 5.0f, 5, 0.2f, 0.0f, 0.23f, kOneUnit, 0.05f, 0.02f},
    {3,
     4,
     {9, 10, 11, 12},
     {0.575f, 0.325f, 0.075f, 0.825f},
     2,
     50,
     1000.0f,
     5000.0f,
     30.0f,
     5,
     0.2f,
     0.0f,
     0.19f,
     kOneUnit,
     0.05f,
     0.03f},
    {3,
     4,
     {13, 14, 15, 16},
     {0.695f, 0.445f, 0.195f, 0.945f},
     2,
     62,
     1500.0f,
     4500.0f,
     30.0f,
     5,
     0.2f,
     0.0f,
     0.19f,
     kOneUnit,
     0.03f,
     0.03f},

    {4, 1, {0}, {0.5f}, 1, 50, 1000.0f, 2500.0f, 5.0f, 10, 0.2f, 0.001f, 0.22f, 0.333f, 0.05f, 0.02f},
    {4,
     4,
     {9, 10, 11, 12},
     {0.38f, 0.13f, -0.12f, 0.63f},
     2,
     50,
     1000.0f,
     7000.0f,
     30.0f,
     5,
     0.2f,
     0.0f,
     0.2f,
     kOneUnit,
     0.05f,
     0.03f},
    {4,
     4,
     {13, 14, 15, 16},
     {0.5f, 0.25f, 0.0f, 0.75f},
     2,
     62,
     1500.0f,
     6500.0f,
     30.0f,
     5,
     0.2f,
     0.0f,
     0.2f,
     kOneUnit,
     0.03f,
     0.03f},

    {5, 2, {9, 11}, {0.0f, 0.0f}, 2, 58, 1000.0f, 3000.0f, 5.0f, 4, 0.2f, 0.0f, 0.24f, 0.0f, 0.02f, 0.02f},
    {5, 2, {10, 12}, {0.0f, 0.0f}, 2, 54, 1000.0f, 3000.0f, 5.0f, 4, 0.2f, 0.0f, 0.24f, 0.0f, 0.02f, 0.02f},
    {5,
     4,
     {17, 18, 19, 20},
     {0.244f, 0.244f, 0.244f, 0.244f},
     1,
     62,
     1000.0f,
     2500.0f,
     20.0f,
     14,
     0.9f,
     0.0025f,
     0.225f,
     0.25f,
     0.01f,
     0.01f},

    {6, 1, {2}, {0.0f}, 0, 56, 1000.0f, 3000.0f, 5.0f, 7, 0.2f, 0.0f, 0.16f, 0.5f, 0.005f, 0.02f},
    {6, 1, {4}, {0.0f}, 0, 52, 1000.0f, 3000.0f, 5.0f, 7, 0.2f, 0.0f, 0.16f, 0.5f, 0.005f, 0.002f},
    {6, 1, {6}, {0.0f}, 1, 58, 1000.0f, 3000.0f, 5.0f, 7, 0.2f, 0.0f, 0.245f, 0.0f, 0.005f, 0.002f},
    {6, 1, {8}, {0.0f}, 1, 54, 1000.0f, 3000.0f, 5.0f, 7, 0.2f, 0.0f, 0.245f, 0.0f, 0.005f, 0.002f},
    {6, 1, {14}, {0.0f}, 2, 57, 1000.0f, 3000.0f, 5.0f, 7, 0.2f, 0.0f, 0.16f, 0.5f, 0.005f, 0.002f},
    {6, 1, {16}, {0.0f}, 2, 53, 1000.0f, 3000.0f, 5.0f, 7, 0.2f, 0.0f, 0.16f, 0.5f, 0.005f, 0.002f},

    {7, 2, {1, 13}, {0.0f, 0.0f}, 6, 53, 2000.0f, 2000.0f, 2.0f, 7, 0.2f, 0.003f, 0.234f, 0.25f, 0.00005f, 0.00005f},
    {7, 2, {3, 15}, {0.0f, 0.0f}, 6, 57, 2000.0f, 2000.0f, 2.0f, 7, 0.2f, 0.003f, 0.234f, 0.25f, 0.00005f, 0.00005f},
    {7, 1, {5}, {0.0f}, 5, 54, 2000.0f, 2000.0f, 2.0f, 7, 0.2f, 0.003f, 0.234f, 0.25f, 0.00005f, 0.00005f},
    {7, 1, {7}, {0.0f}, 5, 58, 2000.0f, 2000.0f, 2.0f, 7, 0.2f, 0.003f, 0.234f, 0.25f, 0.00005f, 0.00005f},

    {8, 1, {0}, {0.0f}, 1, 62, 1000.0f, 2000.0f, 5.0f, 10, 0.2f, 0.0f, 0.2f, 0.0f, 0.015f, 0.015f},
    {8, 2, {9, 11}, {0.0f, 0.0f}, 2, 54, 3000.0f, 3000.0f, 5.0f, 9, 0.2f, 0.001f, 0.24f, 0.5f, 0.0f, 0.0f},
    {8, 2, {10, 12}, {0.25f, 0.75f}, 2, 58, 3000.0f, 3000.0f, 5.0f, 9, 0.2f, 0.001f, 0.24f, 0.5f, 0.0f, 0.0f},
    {8, 2, {13, 15}, {0.0f, 0.0f}, 3, 42, 1700.0f, 2000.0f, 5.0f, 5, 0.2f, 0.01f, 0.245f, 0.2f, 0.0002f, 0.0002f},
    {8, 2, {14, 16}, {0.0f, 0.0f}, 3, 46, 1700.0f, 2000.0f, 5.0f, 5, 0.2f, 0.01f, 0.245f, 0.2f, 0.0002f, 0.0002f},

    {9, 1, {0}, {0.0f}, 1, 62, 2000.0f, 5000.0f, 1.0f, 20, 0.2f, 0.001f, 0.22f, 0.25f, 0.0001f, 0.0001f},
    {9,
     4,
     {9, 10, 11, 12},
     {0.0f, 0.0f, 0.0f, 0.0f},
     2,
     50,
     1000.0f,
     2000.0f,
     5.0f,
     4,
     0.2f,
     0.0f,
     0.24f,
     0.0f,
     0.02f,
     0.02f},
    {9, 2, {13, 15}, {0.0f, 0.0f}, 3, 58, 700.0f, 1500.0f, 5.0f, 4, 0.2f, 0.0f, 0.24f, 0.0f, 0.02f, 0.02f},
    {9, 2, {14, 16}, {0.0f, 0.0f}, 3, 62, 700.0f, 1500.0f, 5.0f, 4, 0.2f, 0.0f, 0.24f, 0.0f, 0.02f, 0.02f},
};

// Every mode 0..kFountainModeCount - 1 has rows, and no row names another mode.
constexpr bool modeTableCoversModes() {
  bool named[kFountainModeCount] = {};
  for (const ModeRow& row : kModeTable) {
    if (row.mode < 0 || row.mode >= kFountainModeCount) return false;
    named[row.mode] = true;
  }
  for (bool n : named)
    if (!n) return false;
  return true;
}
static_assert(modeTableCoversModes(), "the mode table holds the rows of every mode and of no other");

// Exact sine and cosine of k eighths of a turn, so that the fountains on the axes lie on them.
constexpr float kHalfRoot2 = 0.70710677f;
constexpr float kEighthSine[8] = {0.0f, kHalfRoot2, 1.0f, kHalfRoot2, 0.0f, -kHalfRoot2, -1.0f, -kHalfRoot2};
constexpr float kEighthCosine[8] = {1.0f, kHalfRoot2, 0.0f, -kHalfRoot2, -1.0f, -kHalfRoot2, 0.0f, kHalfRoot2};

// Fountain bases: ring radius, direction in eighths of a turn, height.
struct Placement {
  float radius;
  int32_t eighths;
  float y;
};
constexpr Placement kPlacements[kFountainCount] = {
    {0.0f, 0, 0.0f},                                                                                     // 0: centre
    {16000.0f, 0, 0.0f},     {16000.0f, 2, 0.0f},     {16000.0f, 4, 0.0f},     {16000.0f, 6, 0.0f},      // 1-4
    {48000.0f, 0, 0.0f},     {48000.0f, 2, 0.0f},     {48000.0f, 4, 0.0f},     {48000.0f, 6, 0.0f},      // 5-8
    {80000.0f, 1, 0.0f},     {80000.0f, 3, 0.0f},     {80000.0f, 5, 0.0f},     {80000.0f, 7, 0.0f},      // 9-12
    {80000.0f, 0, 0.0f},     {80000.0f, 2, 0.0f},     {80000.0f, 4, 0.0f},     {80000.0f, 6, 0.0f},      // 13-16
    {56000.0f, 0, 70000.0f}, {56000.0f, 2, 70000.0f}, {56000.0f, 4, 70000.0f}, {56000.0f, 6, 70000.0f},  // 17-20
};

// Low 32 bits of a float truncated toward zero (the value is within the 64-bit range here).
BinaryAngle truncatedAngle(float value) { return static_cast<BinaryAngle>(static_cast<int64_t>(value)); }

SceneNode* newGroup(AllocNode* c, int32_t kind, SceneNode** parentChildren) {
  SceneNode* node = newSceneNode(c);
  if (!node) return nullptr;
  node->transformKind = kind;
  linkNodeAtHead(parentChildren, node);
  return node;
}

bool buildScene(FountainField* f) {
  AllocNode* c = f->container;
  EngineContext* context = f->context;
  f->view = newRingView(c, 0.0f, 0.0f, -400000.0f);
  if (!f->view) return false;
  if (!(f->tiltGroup = newGroup(c, kTransformRotateZYX, &f->view->roots))) return false;
  if (!(f->counterSpinGroup = newGroup(c, kTransformRotateZYX, &f->tiltGroup->firstChild))) return false;
  if (!(f->spinGroup = newGroup(c, kTransformRotateZYX, &f->counterSpinGroup->firstChild))) return false;
  if (!(f->plainGroup = newGroup(c, kTransformTranslate, &f->spinGroup->firstChild))) return false;
  if (!(f->mirroredGroup = newGroup(c, kTransformTranslate, &f->spinGroup->firstChild))) return false;
  if (!(f->glowGroup = newGroup(c, kTransformTranslate, &f->mirroredGroup->firstChild))) return false;
  if (!(f->mirroredParticles = newGroup(c, kTransformTranslate, &f->mirroredGroup->firstChild))) return false;
  if (!(f->sparkGroup = newGroup(c, kTransformTranslate, &f->plainGroup->firstChild))) return false;
  if (!(f->plainParticles = newGroup(c, kTransformTranslate, &f->plainGroup->firstChild))) return false;

  ParticleArray* particle = newMeshGeometry(c, 1, 0, 0, 0);
  MeshGeometry* spark = buildDiscMesh(c, 500.0f, PointCount{6});
  ParticleArray* glow = newMeshGeometry(c, 1, 0, 0, 0);
  if (!particle || !spark || !glow) return false;
  particlesOf(particle)[0].size = 290.0f;
  rotateMesh(spark, 3.14159265358979323846f / 2.0f, 0.0f, 0.0f);  // into the ground plane
  particlesOf(glow)[0].size = 1500.0f;
  particlesOf(glow)[0].innerRadius = 700.0f;

  for (int32_t i = 0; i < kFountainCount; ++i) {
    FountainEmitter& e = f->emitters[i];
    SceneNode* node = newShapeNode(c, kTransformRotateZYX);
    MaterialList* glowList = newMaterialList(c, 3);
    MaterialList* particleList = newMaterialList(c, 1);
    MaterialList* sparkList = newMaterialList(c, 2);
    if (!node || !glowList || !particleList || !sparkList) return false;
    node->shape->shapeFlags = kShapeAdditive | kShapeRingDiscs;
    node->shape->geometry = glow;
    node->shape->materials = glowList;
    for (int32_t k = 0; k < 3; ++k) glowList->entry(k) = animatedMaterial(context, 2, 0, k);
    linkNodeAtHead(&f->glowGroup->firstChild, node);
    e.glowNode = node;
    node->opacity = 0.0f;  // dark until the fountain fades in
    e.level = 0.0f;
    e.rate = 0.0f;
    e.particleShape = Shape{kShapeAdditive | kShapeParticleDiscs, particle, particleList};
    particleList->entry(0) = animatedMaterial(context, 1, 0, e.colour);
    e.sparkShape = Shape{kShapeAdditive | kShapeSmoothMesh, spark, sparkList};
    sparkList->entry(0) = const_cast<Material*>(fixedMaterial(18));
    sparkList->entry(1) = const_cast<Material*>(fixedMaterial(1));

    const Placement& p = kPlacements[i];
    e.position[0] = -p.radius * kEighthSine[p.eighths];
    e.position[1] = p.y;
    e.position[2] = p.radius * kEighthCosine[p.eighths];
  }

  for (int32_t v = 0; v < kFountainViewpointCount; ++v) {
    const CameraPreset& preset = kFountainCameraPresets[v];
    ViewpointState& s = f->viewpoints[v];
    s.phaseStep = preset.tiltPeriod != 0.0f ? truncatedAngle(4294967296.0f * kTickLength / preset.tiltPeriod) : 0;
    s.phase = 0;
    s.spinStep = turnsToAngleWrapped(preset.spinPerTick);
    s.spin = 0;
    // -1.5 times the spin step, so that counterSpin stays -1.5 times the unwrapped spin.
    s.counterSpinStep = truncatedAngle(-1.5f * static_cast<float>(static_cast<int32_t>(s.spinStep)));
    s.counterSpin = 0;
  }
  return true;
}

// Makes a spark where a particle hit the ground with impact s (pool permitting).
void makeSpark(FountainField* f, const SceneNode* particle, const NodeMotion& velocity, float impact) {
  auto* spark = static_cast<SceneNode*>(takeElement(f->sparkQuota));
  if (!spark) return;
  initSceneNode(spark, kTransformTranslate);
  spark->shape = &emitterOfParticle(particle)->sparkShape;
  spark->x = particle->x;
  spark->y = particle->y;
  spark->z = particle->z;
  setNodeMotion(spark, NodeMotion{velocity.a * 0.4f, velocity.c * 0.4f, impact});
  linkNodeAtHead(&f->sparkGroup->firstChild, spark);
}

void removeNode(ElementQuota* quota, SceneNode* node) {
  unlinkNode(node);
  returnElement(quota, node);
}

void stepSparks(FountainField* f) {
  for (SceneNode* spark = f->sparkGroup->firstChild; spark;) {
    SceneNode* next = spark->next;
    NodeMotion m = nodeMotion(spark);
    m.c -= kSparkDecay;
    if (m.c > 0.0f) {
      spark->x += m.a;
      spark->z += m.b;
      m.a *= kGroundDamping;
      m.b *= kGroundDamping;
      setNodeMotion(spark, m);
    } else {
      removeNode(f->sparkQuota, spark);
    }
    spark = next;
  }
}

void stepParticles(FountainField* f, SceneNode* group) {
  for (SceneNode* p = group->firstChild; p;) {
    SceneNode* next = p->next;
    NodeMotion v = nodeMotion(p);  // vx, vy, vz
    if (p->y > 0.0f) {
      p->x += v.a;
      p->y += v.b;
      p->z += v.c;
      bool damp = true;
      if (p->y <= 0.0f) {
        float impact = -v.b * 0.0005f;
        if (impact > 1.0f) impact = 1.0f;
        if (randomChance(0.05f * impact)) makeSpark(f, p, v, impact);
        if (impact == 1.0f) {  // a hard landing bounces
          v.a *= 0.6f;
          v.c *= 0.6f;
          const float u = randomRange(0.1f, 0.2f);
          v.b = -u * v.b;
          p->y = -0.6f * p->y;
          p->scale = 0.7f;
        } else if (randomChance(0.5f)) {
          removeNode(f->particleQuota, p);
          p = next;
          continue;
        } else {  // starts to slide
          p->scale = 0.6f;
          v.a *= 0.6f;
          v.c *= 0.6f;
          damp = false;
        }
      }
      if (damp) {
        v.b *= kAirDamping;
        v.a *= kAirDamping;
        v.c *= kAirDamping;
        v.b -= kGravity;
      }
      setNodeMotion(p, v);
    } else {
      p->scale -= kSlideShrink;
      if (p->scale > 0.0f) {
        p->x += v.a;
        p->z += v.c;
        v.a *= kGroundDamping;
        v.c *= kGroundDamping;
        setNodeMotion(p, v);
      } else {
        removeNode(f->particleQuota, p);
      }
    }
    p = next;
  }
}

void launch(FountainField* f, FountainEmitter& e) {
  const int32_t step = static_cast<int32_t>(e.directionStep);
  const BinaryAngle g = e.count != 0 ? static_cast<BinaryAngle>(step / e.count) : 0;
  BinaryAngle d = e.direction;
  e.direction += e.directionStep;
  for (int32_t k = 0; k < e.count; ++k) {
    d += g;
    const float level = audioLevel(f->context, e.levelIndex);
    if (e.skipFactor > 0.0f && randomChance(e.skipFactor * (1.0f - level))) continue;
    float speed = e.speedGain * level + e.speedBase;
    if (e.speedSpread > 0.0f) speed = randomRange(speed - 0.5f * e.speedSpread, e.speedSpread);
    auto* p = static_cast<SceneNode*>(takeElement(f->particleQuota));
    if (!p) continue;
    initSceneNode(p, kTransformTranslateAligned);
    p->shape = &e.particleShape;

    float hx, hz;
    if (e.spacing == 0) {
      randomOnCircle(1.0f, &hx, &hz);
    } else {
      sinCos(d + static_cast<BinaryAngle>(k) * e.spacing, &hx, &hz);
    }
    float sinE, cosE;
    sinCos(truncatedAngle(e.elevation), &sinE, &cosE);
    hx *= cosE;
    hz *= cosE;
    const float vertical = sinE + randomRange(-0.5f * e.verticalJitter, e.verticalJitter);
    hx += randomRange(-0.5f * e.jitter, e.jitter);
    hz += randomRange(-0.5f * e.jitter, e.jitter);
    const NodeMotion v{hx * speed, vertical * speed, hz * speed};
    setNodeMotion(p, v);

    const float along = randomRange(0.0f, 1.0f);
    const float offsetX = randomRange(-500.0f, 1000.0f);
    p->x = v.a * along + e.position[0] + offsetX;
    p->y = v.b * along + e.position[1];
    const float offsetZ = randomRange(-500.0f, 1000.0f);
    p->z = v.c * along + e.position[2] + offsetZ;
    linkNodeAtHead(randomChance(kMirroredShare) ? &f->mirroredParticles->firstChild : &f->plainParticles->firstChild,
                   p);
  }
}

void stepEmitters(FountainField* f) {
  for (FountainEmitter& e : f->emitters) {
    e.level += e.rate;
    if (e.level < 0.0f) {
      e.level = 0.0f;
      e.rate = 0.0f;
    } else if (e.level > 1.0f) {
      e.level = 1.0f;
      e.rate = 0.0f;
    }
    if (e.level >= 1.0f || e.rate > 0.0f) launch(f, e);
  }
}

float twinkle(int32_t* counter) {
  *counter += 1;
  if (*counter >= 100) {
    *counter = 0;
    return 1.0f;
  }
  return (*counter & 1) != 0 ? 0.25f : 0.4f;
}

void mirrorGlows(FountainField* f) {
  for (FountainEmitter& e : f->emitters) e.glowNode->y = -e.glowNode->y;
}

void render(FountainField* f, float level) {
  f->view->sampleStep = 1.0f;
  setViewFade(f->view, level);
  renderView(f->view);
}

}  // namespace

NodeMotion nodeMotion(const SceneNode* node) {
  return NodeMotion{std::bit_cast<float>(node->angleX), std::bit_cast<float>(node->angleY),
                    std::bit_cast<float>(node->angleZ)};
}

void setNodeMotion(SceneNode* node, const NodeMotion& motion) {
  node->angleX = std::bit_cast<BinaryAngle>(motion.a);
  node->angleY = std::bit_cast<BinaryAngle>(motion.b);
  node->angleZ = std::bit_cast<BinaryAngle>(motion.c);
}

FountainEmitter* emitterOfParticle(const SceneNode* particle) {
  const auto* shape = reinterpret_cast<const unsigned char*>(particle->shape);
  return reinterpret_cast<FountainEmitter*>(const_cast<unsigned char*>(shape) -
                                            offsetof(FountainEmitter, particleShape));
}

int32_t* fountainTwinkleCounters() { return gTwinkle; }

bool fountainFieldCreate(FountainField* f, EngineContext* context, ElementQuota* quotas, intptr_t) {
  if (!quotas) return false;
  f->context = context;
  f->particleQuota = &quotas[0];
  f->sparkQuota = &quotas[1];
  f->container = allocNodeCreate();
  if (!f->container || !buildScene(f)) {
    fountainFieldDestroy(f);
    return false;
  }
  return true;
}

void fountainFieldDestroy(FountainField* f) {
  for (SceneNode* group : {f->mirroredParticles, f->plainParticles}) {
    if (!group) continue;
    returnElementChain(f->particleQuota, group->firstChild);
    group->firstChild = nullptr;
  }
  if (f->sparkGroup) {
    returnElementChain(f->sparkQuota, f->sparkGroup->firstChild);
    f->sparkGroup->firstChild = nullptr;
  }
  if (f->container) allocNodeFree(f->container);
  f->container = nullptr;
  f->view = nullptr;
  f->tiltGroup = f->counterSpinGroup = f->spinGroup = nullptr;
  f->mirroredGroup = f->mirroredParticles = f->glowGroup = nullptr;
  f->plainGroup = f->plainParticles = f->sparkGroup = nullptr;
}

void fountainFieldStep(FountainField* f) {
  stepSparks(f);
  stepParticles(f, f->mirroredParticles);
  stepParticles(f, f->plainParticles);
  stepEmitters(f);
  for (ViewpointState& s : f->viewpoints) {
    s.phase += s.phaseStep;
    s.spin += s.spinStep;
    s.counterSpin += s.counterSpinStep;
  }
}

void fountainFieldPrepareFrame(FountainField* f) {
  for (SceneNode* spark = f->sparkGroup->firstChild; spark; spark = spark->next) {
    const float life = nodeMotion(spark).c;
    spark->opacity = 0.3f * life;
    spark->scale = 7.0f * (1.0f - life) + 1.0f;
  }
  const float glow = 0.6f * audioLevel(f->context, kFountainGlowLevel) + 0.1f;
  for (FountainEmitter& e : f->emitters) {
    SceneNode* node = e.glowNode;
    node->x = e.position[0];
    node->y = e.position[1];
    node->z = e.position[2];
    node->opacity = glow * e.level;
  }
}

void fountainFieldDraw(FountainField* f, int32_t variant, float, float level) {
  const CameraPreset& preset = kFountainCameraPresets[variant];
  const ViewpointState& s = f->viewpoints[variant];

  float sinPhase, cosPhase;
  sinCos(s.phase, &sinPhase, &cosPhase);
  f->tiltGroup->angleX = turnsToAngleWrapped(preset.tiltBase + preset.tiltAmplitude * cosPhase);
  f->tiltGroup->x = preset.offsetX;
  f->tiltGroup->y = preset.offsetY;
  f->counterSpinGroup->angleY = preset.orbitX != 0.0f ? s.counterSpin : 0;
  f->spinGroup->angleY = s.spin;
  f->spinGroup->x = preset.orbitX;
  f->view->projectionDistance = preset.projectionDistance;
  setViewCamera(f->view, 0.0f, 0.0f, preset.cameraZ);

  // The mirror image first, behind: mirrored particles and glows below the ground, faint.
  for (SceneNode* p = f->mirroredParticles->firstChild; p; p = p->next) {
    p->y = -p->y;
    p->opacity = 0.3f;
  }
  mirrorGlows(f);
  f->mirroredGroup->opacity = 0.6f;
  f->plainGroup->opacity = 0.0f;
  render(f, level);

  // Then everything upright, the particles twinkling.
  for (SceneNode* p = f->mirroredParticles->firstChild; p; p = p->next) {
    p->y = -p->y;
    p->opacity = twinkle(&gTwinkle[0]);
  }
  for (SceneNode* p = f->plainParticles->firstChild; p; p = p->next) p->opacity = twinkle(&gTwinkle[1]);
  mirrorGlows(f);
  f->mirroredGroup->opacity = 1.0f;
  f->plainGroup->opacity = 1.0f;
  render(f, level);
}

void fountainFieldSetMode(FountainField* f, int32_t mode) {
  for (FountainEmitter& e : f->emitters) e.rate = -kFadeRate;
  for (const ModeRow& row : kModeTable) {
    if (row.mode != mode) continue;
    for (int32_t k = 0; k < row.emitterCount; ++k) {
      FountainEmitter& e = f->emitters[row.emitters[k]];
      e.rate = kFadeRate;
      e.colour = row.colour;
      e.levelIndex = row.levelIndex;
      e.speedBase = row.speedBase;
      e.speedGain = row.speedGain;
      e.speedSpread = row.speedSpread;
      e.count = row.count;
      e.skipFactor = row.skipFactor;
      e.direction = turnsToAngleWrapped(row.directions[k]);
      e.directionStep = turnsToAngleWrapped(row.directionStep);
      e.elevation = static_cast<float>(turnsToAngleWrapped(row.elevation));
      e.spacing = row.spacing == kOneUnit ? 1u : turnsToAngleWrapped(row.spacing);
      e.jitter = row.jitter;
      e.verticalJitter = row.verticalJitter;
    }
  }
  for (FountainEmitter& e : f->emitters) {
    Material* colour = animatedMaterial(f->context, 1, 0, e.colour);
    e.particleShape.materials->entry(0) = colour;
    e.sparkShape.materials->entry(0) = colour;
    MaterialList* glow = e.glowNode->shape->materials;
    glow->entry(0) = colour;
    glow->entry(1) = colour;
    glow->entry(2) = animatedMaterial(f->context, 2, 0, 0);
  }
}

constexpr ClassOperations<FountainField> kOperations = {.create = fountainFieldCreate,
                                                        .destroy = fountainFieldDestroy,
                                                        .step = fountainFieldStep,
                                                        .prepareFrame = fountainFieldPrepareFrame,
                                                        .draw = fountainFieldDraw,
                                                        .setMode = fountainFieldSetMode};

const VisualClass* fountainFieldClass() {
  static const ElementRequest kRequests[2] = {
      {static_cast<int32_t>(sizeof(SceneNode)), kFountainParticleElements},
      {static_cast<int32_t>(sizeof(SceneNode)), kFountainSparkElements},
  };
  static const VisualClass kClass = makeVisualClass<FountainField, kOperations>(
      {.requests = kRequests, .maxDrawVariant = kFountainViewpointCount - 1, .maxMode = kFountainModeCount - 1});
  return &kClass;
}

}  // namespace mb
