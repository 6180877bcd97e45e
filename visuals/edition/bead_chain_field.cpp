#include "visuals/edition/bead_chain_field.h"

#include <initializer_list>

#include "base/alloc_tree.h"
#include "base/math_tables.h"
#include "engine/audio_levels.h"
#include "engine/class_adapter.h"
#include "render/mesh_generators.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "visuals/edition/bead_chain_field_internal.h"

namespace mb {

namespace {

constexpr float kRiseStart = 80.8f;
constexpr float kRiseEnd = 82.0f;
constexpr float kBeadStep = 0.0625f;  // one sixteenth of the strand
constexpr float kShownWindow = 0.001f;
constexpr float kCameraZ = -120000.0f;

// speed x factor, truncated toward zero, as a BinaryAngle step.
BinaryAngle scaledStep(int32_t speed, float factor) {
  return static_cast<BinaryAngle>(static_cast<int32_t>(static_cast<float>(speed) * factor));
}

SceneNode* newBeadNode(AllocNode* c, uint32_t kind, void* geometry, MaterialList* list, SceneNode** group) {
  SceneNode* node = newShapeNode(c, kTransformTranslateAligned);
  if (!node) return nullptr;
  node->shape->shapeFlags = kShapeAdditive | kind;
  node->shape->geometry = geometry;
  node->shape->materials = list;
  node->opacity = 0.0f;
  linkNodeAtHead(group, node);
  return node;
}

bool buildScene(BeadChainField* b) {
  AllocNode* c = b->container;
  if (!buildRingColourLists(c, b->context, 1, b->lists)) return false;
  b->view = newRingView(c, 0.0f, 0.0f, kCameraZ);
  b->root = newSceneNode(c);
  b->turntable = newSceneNode(c);
  b->beadGroup = newSceneNode(c);
  if (!b->view || !b->root || !b->turntable || !b->beadGroup) return false;
  for (SceneNode* group : {b->root, b->turntable, b->beadGroup}) group->transformKind = kTransformRotateZYX;
  linkNodeAtHead(&b->view->roots, b->root);
  linkNodeAtHead(&b->root->firstChild, b->turntable);
  linkNodeAtHead(&b->turntable->firstChild, b->beadGroup);

  MeshGeometry* square = buildDiscMesh(c, 2000.0f, PointCount{4});
  ParticleArray* glow = newMeshGeometry(c, 1, 0, 0, 0);
  if (!square || !glow) return false;
  Particle& particle = particlesOf(glow)[0];
  particle.size = 5500.0f;
  particle.materialIndex = 0;

  for (int32_t i = 0; i < kStrandCount; ++i) {
    Strand& s = b->strands[i];
    s.colour = ringColour(i);
    s.levelIndex = ringLevelIndex(s.colour, kBeadChainEvenLevel, kBeadChainOddLevel);
    s.phase = static_cast<float>(i) * kRingPhaseStep;
    s.angleA = randomAngle();
    s.angleB = randomAngle();
    s.speedA = signedSpeed(b->strandSpeed[0]);
    s.speedB = signedSpeed(b->strandSpeed[1]);
    float position = 0.0f;
    for (Bead& bead : s.beads) {
      bead.joint0 = randomAngle();
      bead.joint1 = randomAngle();
      bead.joint2 = randomAngle();
      bead.speed0 = signedSpeed(b->jointSpeed[0]);
      bead.speed1 = signedSpeed(b->jointSpeed[1]);
      bead.speed2 = signedSpeed(b->jointSpeed[2]);
      bead.brightness = 0.0f;
      bead.position = position;
      position += kBeadStep;
      MaterialList* list = b->lists[s.colour];
      bead.square = newBeadNode(c, kShapeSmoothMesh, square, list, &b->beadGroup->firstChild);
      bead.glow = newBeadNode(c, kShapeTwoColourDiscs, glow, list, &b->beadGroup->firstChild);
      if (!bead.square || !bead.glow) return false;
    }
  }
  return true;
}

// Hangs the strand's beads one below the other from its root.
void placeStrand(Strand& s) {
  float sinA, cosA, sinB, cosB;
  sinCos(s.angleA, &sinA, &cosA);
  sinCos(s.angleB, &sinB, &cosB);
  // Angle B places x alone and both arms add to y: the root runs a figure, not a circle.
  float x = 9000.0f * cosB + 9000.0f * cosB;
  float y = 9000.0f * sinA + 9000.0f * sinB;
  float z = 0.0f;
  for (Bead& bead : s.beads) {
    float sin0, cos0, sin1, cos1, sin2, cos2;
    sinCos(bead.joint0, &sin0, &cos0);
    sinCos(bead.joint1, &sin1, &cos1);
    sinCos(bead.joint2, &sin2, &cos2);
    x += (16000.0f + 11000.0f) * cos1 + 8000.0f * cos2;
    y += 16000.0f * sin0 + 11000.0f * sin1 + 8000.0f * cos2;
    z += 8000.0f * sin2 + 8000.0f;
    for (SceneNode* node : {bead.square, bead.glow}) {
      node->x = x;
      node->y = y;
      node->z = z;
    }
    bead.square->scale = 0.3f * bead.brightness + 0.3f;
    bead.glow->scale = 0.25f * bead.brightness + 0.15f;
  }
}

struct Viewpoint {
  float cameraZ;
  int32_t shownBeads;  // beads from this index on are hidden
  int32_t renders;
  float turnsZ[4];  // turntable angleZ per render (viewpoints 0, 2, 3)
  bool spinning;    // viewpoint 1: angleY = spin, then spin + half a turn
};

constexpr Viewpoint kViewpoints[] = {
    {-120000.0f, 16, 1, {0.0f}, false},
    {-180000.0f, 11, 2, {0.0f}, true},
    {-120000.0f, 8, 3, {0.0f, 0.3333f, 0.666f}, false},
    {-100000.0f, 4, 4, {0.0f, 0.25f, 0.5f, 0.75f}, false},
};

}  // namespace

float beadBrightness(float position, float level) {
  const float m = level + kBeadStep;
  float b = 0.0f;
  if (position <= level)
    b = 1.0f;
  else if (position <= m)
    b = (m - position) / kBeadStep;
  return b * level;
}

bool beadChainFieldCreate(BeadChainField* b, EngineContext* context, ElementQuota*, intptr_t) {
  b->context = context;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  b->cycle = 0.0f;
  b->spin = 0;
  b->spinSpeed = turnsToAngleWrapped(-0.00008f);
  b->strandSpeed[0] = b->strandSpeed[1] = turnsToAngleWrapped(1.0f / 5200.0f);
  b->jointSpeed[0] = turnsToAngleWrapped(1.0f / 2400.0f);
  b->jointSpeed[1] = turnsToAngleWrapped(1.0f / 1600.0f);
  b->jointSpeed[2] = turnsToAngleWrapped(1.0f / 600.0f);
  if (!buildScene(b)) {
    beadChainFieldDestroy(b);
    return false;
  }
  return true;
}

void beadChainFieldDestroy(BeadChainField* b) {
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void beadChainFieldStep(BeadChainField* b) {
  b->cycle = advanceRingCycle(b->cycle);
  for (Strand& s : b->strands) {
    const float t = ringLocalTime(s.phase, b->cycle);
    const float w = emitterWindow(t, kRiseStart, kRiseEnd);
    s.intensity = w;
    s.angleA += static_cast<BinaryAngle>(s.speedA);
    s.angleB += static_cast<BinaryAngle>(s.speedB);
    const float level = audioLevel(b->context, s.levelIndex) * w;
    const float h0 = 3.0f * level + 0.5f;
    const float h1 = 2.0f * level + 0.5f;
    for (Bead& bead : s.beads) {
      bead.joint0 += scaledStep(bead.speed0, h0);
      bead.joint1 += scaledStep(bead.speed1, h1);
      bead.joint2 += static_cast<BinaryAngle>(bead.speed2);
      bead.brightness = beadBrightness(bead.position, level);
    }
    if (w > kShownWindow) placeStrand(s);
  }
  b->spin += b->spinSpeed;
}

void beadChainFieldDraw(BeadChainField* b, int32_t variant, float, float level) {
  const Viewpoint& vp = kViewpoints[variant];
  // Every draw sets every opacity again: a cross-fade draws twice per frame with different beads
  // hidden.
  for (Strand& s : b->strands) {
    for (int32_t j = 0; j < kBeadsPerStrand; ++j) {
      Bead& bead = s.beads[j];
      const bool shown = j < vp.shownBeads;
      bead.square->opacity = shown ? 0.2f * s.intensity + 0.7f * bead.brightness : 0.0f;
      bead.glow->opacity = shown ? bead.brightness : 0.0f;
    }
  }
  setViewFade(b->view, level);
  b->view->sampleStep = 1.0f;
  setViewCamera(b->view, 0.0f, 0.0f, vp.cameraZ);
  SceneNode* table = b->turntable;
  table->angleX = 0;
  for (int32_t r = 0; r < vp.renders; ++r) {
    if (vp.spinning) {
      table->angleZ = 0;
      table->angleY = r == 0 ? b->spin : b->spin + turnsToAngleWrapped(0.5f);
    } else {
      table->angleY = 0;
      table->angleZ = turnsToAngleWrapped(vp.turnsZ[r]);
    }
    renderView(b->view);
  }
}

constexpr ClassOperations<BeadChainField> kOperations = {.create = beadChainFieldCreate,
                                                         .destroy = beadChainFieldDestroy,
                                                         .step = beadChainFieldStep,
                                                         .draw = beadChainFieldDraw};

const VisualClass* beadChainFieldClass() {
  static const VisualClass kClass =
      makeVisualClass<BeadChainField, kOperations>({.maxDrawVariant = lastIndex(kViewpoints)});
  return &kClass;
}

}  // namespace mb
