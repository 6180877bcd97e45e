#include "visuals/edition/ring_burst_field.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "base/alloc_tree.h"
#include "base/element_pool.h"
#include "base/math_tables.h"
#include "engine/audio_levels.h"
#include "engine/class_adapter.h"
#include "engine/tick.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "visuals/edition/ring_burst_field_internal.h"

namespace mb {

namespace {

constexpr EmitterRingValues kRingValues = {
    kRingBurstEvenLevel,
    kRingBurstOddLevel,
    false,
    80.8f,  // the window rises from 80.8 ...
    82.0f,  // ... to 82
    {0.00025f, 0.00025f, 1.0f / 2400.0f},
    91.0,  // a new effect is adopted below 91
    50000.0f,
    60000.0f,
    1.0f,
    80000.0f,
    80000.0f,
    0.8f,  // marker opacity factor
    1,     // colour set
};

constexpr float kShownWindow = 0.001f;
constexpr float kCameraZ = -350000.0f;
constexpr float kMeshTurn = 0.2f;  // radians about z of the turned meshes
constexpr float kSampleStep = 0.8f;
constexpr int32_t kBrightLevel = 50;  // marker size
constexpr int32_t kWideLevel = 60;    // halo brightness

// One row of the effect table; the six entries of a row differ only in their colour.
struct SpecRow {
  int32_t shape;
  float life, minInterval, maxInterval;
  int32_t count;
  float peak, scaleBase, scaleAmp, radiusBase, radiusAmp;
  int32_t motion;
};

constexpr SpecRow kSpecRows[kRingBurstModeCount] = {
    {0, 4.5f, 0.65f, 2.0f, 1, 0.05f, 3000.0f, 65000.0f, 0.0f, 0.0f, kRingMotionFixed},
    {1, 5.5f, 0.05f, 0.5f, 2, 0.02f, 1.0f, 2.0f, 5000.0f, 120000.0f, kRingMotionSpiral},
    {2, 7.5f, 0.8f, 2.5f, 3, 0.3f, 3.5f, 9.0f, 30000.0f, 50000.0f, kRingMotionSpiral},
    {4, 3.5f, 0.3f, 1.5f, 1, 0.6f, 4.7f, 0.8f, 5000.0f, 15000.0f, kRingMotionSpiral},
    {3, 2.95f, 0.4f, 2.5f, 2, 0.5f, 12.0f, -2.75f, 8000.0f, 6000.0f, kRingMotionExpand},
    {5, 4.5f, 0.1f, 1.25f, 3, 0.05f, 1.0f, 3.0f, 3000.0f, 50000.0f, kRingMotionSpiral},
    {6, 7.0f, 0.12f, 0.8f, 2, 0.05f, 1.3f, 4.5f, 5000.0f, 180000.0f, kRingMotionSpiral},
    {7, 5.5f, 0.15f, 1.0f, 6, 0.05f, 2.0f, 3.0f, 5000.0f, 120000.0f, kRingMotionExpand},
    {8, 5.5f, 0.3f, 2.0f, 2, 0.1f, 2.0f, 2.8f, 5000.0f, 55000.0f, kRingMotionSpiral},
    {9, 7.5f, 0.8f, 2.5f, 3, 0.3f, 3.5f, 9.0f, 30000.0f, 50000.0f, kRingMotionSpiral},
    {10, 1.5f, 0.05f, 1.5f, 16, 0.3f, 2.5f, -2.5f, 35000.0f, -5000.0f, kRingMotionSpiral},
};

struct SpecTable {
  RingBurstSpec rows[kRingBurstModeCount][kRingColourCount];
};

constexpr SpecTable expandSpecRows() {
  SpecTable table{};
  for (int32_t m = 0; m < kRingBurstModeCount; ++m) {
    const SpecRow& r = kSpecRows[m];
    for (int32_t c = 0; c < kRingColourCount; ++c)
      table.rows[m][c] = RingBurstSpec{r.shape, r.life,      r.minInterval, r.maxInterval, r.count,     c,
                                       r.peak,  r.scaleBase, r.scaleAmp,    r.radiusBase,  r.radiusAmp, r.motion};
  }
  return table;
}

constexpr SpecTable kSpecTable = expandSpecRows();

// What an object of each shape draws: one node on a geometry, or (the star) a top node without
// geometry over a star child and a dimmer disc child.
struct ObjectShape {
  uint32_t kind;
  int32_t geometry;  // index into geometries; -1: the node draws nothing
  int32_t childGeometry[2];
  float childOpacity[2];
};

constexpr ObjectShape kObjectShapes[kRingBurstShapeCount] = {
    {kShapeSmoothMesh, 0, {-1, -1}, {0.0f, 0.0f}},      {kShapeSmoothMesh, 1, {-1, -1}, {0.0f, 0.0f}},
    {kShapeSmoothMesh, 3, {-1, -1}, {0.0f, 0.0f}},      {kShapeFlatMesh, 6, {-1, -1}, {0.0f, 0.0f}},
    {kShapeSmoothMesh, 5, {-1, -1}, {0.0f, 0.0f}},      {kShapeSmoothMesh, -1, {7, 8}, {1.0f, 0.3f}},
    {kShapeFlatMesh, 9, {-1, -1}, {0.0f, 0.0f}},        {kShapeSmoothMesh, 10, {-1, -1}, {0.0f, 0.0f}},
    {kShapeSmoothMesh, 11, {-1, -1}, {0.0f, 0.0f}},     {kShapeSmoothMesh, 4, {-1, -1}, {0.0f, 0.0f}},
    {kShapeParticleSquares, 2, {-1, -1}, {0.0f, 0.0f}},
};

constexpr int32_t kStarShape = 5;

struct Viewpoint {
  float turnsZ;  // stage angleZ (viewpoint 3 takes the spin instead)
  float scale;
};

constexpr Viewpoint kViewpoints[] = {{0.0f, 1.0f}, {0.11f, 1.2f}, {0.89f, 0.9f}, {0.0f, 0.9f}};

SceneNode* topNodeOf(BurstObject* record) { return static_cast<BurstParticle*>(record)->node; }

// A pool node with its own additive shape on a geometry (none for a null geometry).
void initObjectNode(SceneNode* node, uint32_t kind, MeshGeometry* geometry, MaterialList* list) {
  initSceneNodeWithShape(node);
  node->embeddedShape.shapeFlags = kShapeAdditive | kind;
  node->embeddedShape.geometry = geometry;
  node->embeddedShape.materials = list;
}

bool buildGeometries(RingBurstField* f) {
  AllocNode* c = f->container;
  MeshGeometry** g = f->geometries;
  g[0] = buildDoubleRingMesh(c, 1.86f, 2.0f, 2.15f, PointCount{32});
  g[1] = buildDiamondMesh(c, 2000.0f, 2000.0f);
  g[2] = newMeshGeometry(c, 1, 0, 0, 0);
  g[3] = buildDiscMesh(c, 4750.0f, PointCount{4});
  g[4] = buildRingMesh(c, 5000.0f, 5200.0f, PointCount{4});
  g[5] = buildBandRectMesh(c, 3000.0f, 30000.0f, 1, 1, 0, 1, 1, 0);
  g[6] = buildRingMesh(c, 3500.0f, 3590.0f, PointCount{42});
  g[7] = buildStarMesh(c, 1500.0f, 4000.0f, 200.0f);
  g[8] = buildDiscMesh(c, 1700.0f, PointCount{6});
  g[9] = buildGradientRectMesh(c, 200.0f, 17000.0f, 0, 0, 1, 0);
  g[10] = buildSplitDiscMesh(c, PointCount{12}, 700.0f);
  g[11] = buildBandRectMesh(c, 1000.0f, 30000.0f, 1, 1, 0, 1, 1, 0);
  for (int32_t i = 0; i < kRingBurstGeometryCount; ++i)
    if (!g[i]) return false;
  scaleMesh(g[0], 0.0f, 0.25f, 0.0f);  // squeezes y to a quarter
  swapVertexMaterials01(g[1]);         // colour at the side corners, clear at top and bottom
  Particle& spark = particlesOf(g[2])[0];
  spark.size = 300.0f;
  spark.materialIndex = 0;
  for (int32_t i : {3, 4, 7, 11}) rotateMesh(g[i], 0.0f, 0.0f, kMeshTurn);
  return true;
}

bool buildScene(RingBurstField* f) {
  AllocNode* c = f->container;
  if (!buildRingColourLists(c, f->context, kRingValues.animatorSet, f->lists)) return false;
  f->view = newRingView(c, 0.0f, 0.0f, kCameraZ);
  f->root = newSceneNode(c);
  f->stage = newSceneNode(c);
  f->burstGroup = newSceneNode(c);
  f->emitterGroup = newSceneNode(c);
  if (!f->view || !f->root || !f->stage || !f->burstGroup || !f->emitterGroup) return false;
  for (SceneNode* group : {f->root, f->stage, f->burstGroup, f->emitterGroup})
    group->transformKind = kTransformRotateZYX;
  linkNodeAtHead(&f->view->roots, f->root);
  linkNodeAtHead(&f->root->firstChild, f->stage);
  linkNodeAtHead(&f->stage->firstChild, f->burstGroup);
  linkNodeAtHead(&f->stage->firstChild, f->emitterGroup);
  setUpRingEmitters(&f->ring, kRingValues);
  if (!buildRingMarkers(&f->ring, c, &f->emitterGroup->firstChild, f->lists)) return false;
  return buildGeometries(f);
}

// One object of a ring: its elements in the order top node, record, children; false (and nothing
// kept) when the quota cannot give them all.
bool releaseObject(RingBurstField* f, const RingBurstSpec& burstSpec, float energy, float dirX, float dirY,
                   const float origin[3]) {
  const ObjectShape& shape = kObjectShapes[burstSpec.shape];
  void* elements[kRingBurstMaxObjectElements];
  if (!takeObjectElements(f->quotas, elements, ringBurstObjectElements(burstSpec.shape))) return false;
  MaterialList* list = f->lists[burstSpec.colour];

  auto* top = static_cast<SceneNode*>(elements[0]);
  initObjectNode(top, shape.kind, shape.geometry >= 0 ? f->geometries[shape.geometry] : nullptr, list);
  linkNodeAtHead(&f->burstGroup->firstChild, top);
  for (int32_t i = 0; i < 2 && shape.childGeometry[i] >= 0; ++i) {
    auto* child = static_cast<SceneNode*>(elements[2 + i]);
    initObjectNode(child, shape.kind, f->geometries[shape.childGeometry[i]], list);
    child->opacity = shape.childOpacity[i];
    linkNodeAtHead(&top->firstChild, child);
  }

  auto* record = new (elements[1]) BurstParticle;
  record->node = top;
  record->age = 0.0f;
  record->ageStep = 1.0f / (burstSpec.life / kTickLength);
  record->energy = energy;
  record->burstSpec = &burstSpec;
  record->dirX = dirX;
  record->dirY = dirY;
  record->originX = origin[0];
  record->originY = origin[1];
  record->originZ = origin[2];
  linkBurstObject(&f->ring, record);
  return true;
}

void releaseRing(RingBurstField* f, BurstEmitter* emitter, const RingBurstSpec& burstSpec, float energy,
                 const float origin[3]) {
  emitter->lastRelease = f->ring.now;
  for (int32_t k = 0; k < burstSpec.count; ++k) {
    float dirX, dirY;
    ringDirection(f->burstAngle, burstSpec.count, k, &dirX, &dirY);
    releaseObject(f, burstSpec, energy, dirX, dirY, origin);  // a failed object leaves a gap
  }
}

void stepEmitters(RingBurstField* f) {
  const float level50 = audioLevel(f->context, kBrightLevel);
  const float level60 = audioLevel(f->context, kWideLevel);
  EmitterRing& ring = f->ring;
  for (BurstEmitter& e : ring.emitters) {
    advanceRingEmitter(&e, ring.cycle, kRingValues, ring.currentRow);
    float position[3];
    emitterPosition(e, kRingValues, position);
    updateRingMarker(&e, kRingValues, ring.now, position, level50, level60);
    if (e.intensity <= kShownWindow || !e.row) continue;
    const RingBurstSpec& burstSpec = static_cast<const RingBurstSpec*>(e.row)[e.colour];
    const float energy = emitterEnergy(audioLevel(f->context, e.levelIndex), e.intensity);
    // Louder music shortens the wait from maxInterval towards minInterval.
    if (e.lastRelease + burstSpec.maxInterval - (burstSpec.maxInterval - burstSpec.minInterval) * energy <= ring.now)
      releaseRing(f, &e, burstSpec, energy, position);
  }
}

}  // namespace

const RingBurstSpec* ringBurstSpecRow(int32_t mode) {
  return mode >= 0 && mode < kRingBurstModeCount ? kSpecTable.rows[mode] : nullptr;
}

int32_t ringBurstElementSize() { return static_cast<int32_t>(std::max(sizeof(BurstParticle), sizeof(SceneNode))); }

int32_t ringBurstObjectElements(int32_t shape) { return shape == kStarShape ? 4 : 2; }

float ringBurstOpacity(const RingBurstSpec& burstSpec, float age, float energy) {
  const float k = age < burstSpec.peak ? age / burstSpec.peak : (1.0f - age) / (1.0f - burstSpec.peak);
  const float m = 0.9f * energy + 0.1f;
  const float a = k * m;
  return a * a;
}

float ringBurstGrowth(float age) {
  const float g = 1.0f - (0.9f * age + 0.1f);
  const float u = 1.0f - g * g;
  return u * u;
}

bool ringBurstFieldCreate(RingBurstField* f, EngineContext* context, ElementQuota* quotas, intptr_t) {
  f->context = context;
  f->quotas = quotas;
  f->container = allocNodeCreate();
  if (!f->container) return false;
  f->burstAngle = 0;
  f->ring.cycle = 0.0f;
  f->ring.now = 0.0f;
  f->spin = 0;
  f->spinSpeed = turnsToAngleWrapped(-0.0002f);
  f->ring.currentRow = nullptr;
  f->ring.objects = nullptr;
  if (!buildScene(f)) {
    ringBurstFieldDestroy(f);
    return false;
  }
  return true;
}

void ringBurstFieldDestroy(RingBurstField* f) {
  if (f->quotas) destroyBurstObjects(&f->ring, f->quotas, topNodeOf);
  f->ring.objects = nullptr;
  if (f->container) allocNodeFree(f->container);
  f->container = nullptr;
}

void ringBurstFieldStep(RingBurstField* f) {
  f->burstAngle += turnsToAngleWrapped(0.025f);
  advanceRingClock(&f->ring);
  for (BurstObject* record = f->ring.objects; record;) {
    BurstObject* next = record->next;
    auto* p = static_cast<BurstParticle*>(record);
    p->age += p->ageStep;
    if (p->age >= 1.0f) removeBurstObject(f->quotas, record, p->node);
    record = next;
  }
  if (!f->ring.currentRow) return;
  stepEmitters(f);
  f->spin += f->spinSpeed;
}

void ringBurstFieldPrepareFrame(RingBurstField* f) {
  for (BurstObject* record = f->ring.objects; record; record = record->next) {
    const auto* p = static_cast<const BurstParticle*>(record);
    const RingBurstSpec& s = *p->burstSpec;
    SceneNode* node = p->node;
    node->opacity = ringBurstOpacity(s, p->age, p->energy);
    const float h = ringBurstGrowth(p->age);
    const float radius = s.radiusAmp * h + s.radiusBase;
    const float size = s.scaleAmp * p->energy * (1.0f - 2.0f * p->age) + s.scaleBase;
    node->z = p->originZ;
    switch (s.motion) {
      case kRingMotionExpand:
        node->x = p->originX + p->dirX * radius;
        node->y = p->originY + p->dirY * radius * 0.25f;
        node->scale = size;
        break;
      case kRingMotionSpiral: {
        // The ring turns back by a quarter turn over its life.
        float sinT, cosT;
        sinCos(turnsToAngleWrapped((1.0f - p->age) * 0.25f), &sinT, &cosT);
        node->x = p->originX + (p->dirX * cosT - p->dirY * sinT) * radius;
        node->y = p->originY + (p->dirX * sinT + p->dirY * cosT) * radius * 0.25f;
        node->scale = size;
        break;
      }
      default:  // fixed
        node->x = p->originX;
        node->y = p->originY;
        node->scale = s.scaleAmp * h + s.scaleBase;
        break;
    }
  }
}

void ringBurstFieldDraw(RingBurstField* f, int32_t variant, float, float level) {
  const Viewpoint& vp = kViewpoints[variant];
  f->stage->angleZ = variant == 3 ? f->spin : turnsToAngleWrapped(vp.turnsZ);
  f->stage->scale = vp.scale;
  f->view->sampleStep = kSampleStep;
  setViewFade(f->view, level);
  renderView(f->view);
}

void ringBurstFieldSetMode(RingBurstField* self, int32_t mode) { setRingMode(&self->ring, ringBurstSpecRow(mode)); }

constexpr ClassOperations<RingBurstField> kOperations = {.create = ringBurstFieldCreate,
                                                         .destroy = ringBurstFieldDestroy,
                                                         .step = ringBurstFieldStep,
                                                         .prepareFrame = ringBurstFieldPrepareFrame,
                                                         .draw = ringBurstFieldDraw,
                                                         .setMode = ringBurstFieldSetMode};

const VisualClass* ringBurstFieldClass() {
  static const ElementRequest kRequests[1] = {{ringBurstElementSize(), kRingBurstElementCount}};
  static const VisualClass kClass = makeVisualClass<RingBurstField, kOperations>(
      {.requests = kRequests, .maxDrawVariant = lastIndex(kViewpoints), .maxMode = kRingBurstModeCount - 1});
  return &kClass;
}

}  // namespace mb
