#include "visuals/edition/cluster_burst_field.h"

#include <algorithm>
#include <initializer_list>
#include <new>

#include "base/alloc_tree.h"
#include "base/element_pool.h"
#include "base/math_tables.h"
#include "engine/audio_levels.h"
#include "engine/class_adapter.h"
#include "engine/colours.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "visuals/edition/cluster_burst_field_internal.h"

namespace mb {

namespace {

constexpr EmitterRingValues kRingValues = {
    kClusterBurstEvenLevel,
    kClusterBurstOddLevel,
    false,
    77.8f,  // the window rises from 77.8 ...
    79.0f,  // ... to 79
    {0.000625f, 0.000625f, 0.00125f},
    89.8,  // a new effect is adopted below 89.8
    100000.0f,
    55000.0f,
    0.5f,
    55000.0f,
    1200000.0f,
    0.7f,  // marker opacity factor
    1,     // colour set
};

constexpr float kShownWindow = 0.001f;
constexpr float kSampleStep = 0.5f;
constexpr int32_t kBrightLevel = 50;       // marker size
constexpr int32_t kWideLevel = 60;         // halo brightness
constexpr float kAgeStep = 1.0f / 240.0f;  // six seconds of life

// The point field: x, y and z ranges of a point (base, width), and its pace towards the viewer.
constexpr float kPointXBase = -500000.0f, kPointXRange = 1000000.0f;
constexpr float kPointYBase = -375000.0f, kPointYRange = 750000.0f;
constexpr float kPointZBase = 5000.0f, kPointZRange = 3000000.0f;
constexpr float kPointNear = 5000.0f;  // a point nearer than this goes back to the far end
constexpr float kPointPace = 5000.0f;  // per tick
constexpr float kPointFadeDepth = 2000000.0f;

// One row of the effect table; the six entries of a row differ only in their colour.
struct SpecRow {
  int32_t shape;
  float interval;
  int32_t count;
  float jitter, radiusBase, radiusGrowth;
  int32_t motion;
};

constexpr SpecRow kSpecRows[kClusterBurstModeCount] = {
    {0, 0.3f, 1, 0.1f, 0.0f, 100.0f, kClusterMotionSpiral},
    {1, 0.1f, 4, 0.1f, 2000.0f, 35000.0f, kClusterMotionSpiral},
    {2, 0.1f, 1, 0.1f, 1000.0f, 85000.0f, kClusterMotionSpiral},
    {3, 0.075f, 1, 40000.0f, 10.0f, 50000.0f, kClusterMotionRadial},
    {4, 0.175f, 1, 0.1f, 0.0f, 100.0f, kClusterMotionSpiral},
    {5, 0.2f, 1, 10000.0f, 30000.0f, 10000.0f, kClusterMotionSpiral},
    {6, 0.7f, 1, 20000.0f, 20000.0f, 100.0f, kClusterMotionRadial},
    {7, 1.0f, 1, 50000.0f, 20000.0f, 100.0f, kClusterMotionRadial},
    {8, 0.4f, 2, 3000.0f, 300.0f, 30000.0f, kClusterMotionRadial},
};

struct SpecTable {
  ClusterBurstSpec rows[kClusterBurstModeCount][kRingColourCount];
};

constexpr SpecTable expandSpecRows() {
  SpecTable table{};
  for (int32_t m = 0; m < kClusterBurstModeCount; ++m) {
    const SpecRow& r = kSpecRows[m];
    for (int32_t c = 0; c < kRingColourCount; ++c)
      table.rows[m][c] =
          ClusterBurstSpec{r.shape, r.interval, r.count, c, r.jitter, r.radiusBase, r.radiusGrowth, r.motion};
  }
  return table;
}

constexpr SpecTable kSpecTable = expandSpecRows();

// The child an object of each shape hangs under its top node. Shape 8 has a second child: the
// six-point halo at half opacity in the entry's colour, its first child then being the star in
// the star colours.
struct ObjectShape {
  uint32_t flags;  // ShapeKind and two-sided; every object shape is additive as well
  int32_t geometry;
};

constexpr uint32_t kTwoSidedFlat = kShapeFlatMesh | kShapeTwoSided;
constexpr ObjectShape kObjectShapes[kClusterBurstShapeCount] = {
    {kShapeSmoothMesh, kClusterBlade},
    {kShapeParticleSquares, kClusterSpark},
    {kShapeParticleDiscs, kClusterFlare},
    {kShapeSmoothMesh, kClusterTile},
    {kTwoSidedFlat, kClusterPillar},
    {kTwoSidedFlat, kClusterBeam},
    {kTwoSidedFlat, kClusterFrame},
    {kTwoSidedFlat, kClusterHoop},
    {kShapeSmoothMesh | kShapeTwoSided, kClusterStar},
};

constexpr int32_t kStarShape = 8;
constexpr float kStarHaloOpacity = 0.5f;

struct Viewpoint {
  float turnsX;
  float turnsY;
  float camera[3];
};

// Viewpoint 3 turns the stage about z by the spin instead.
constexpr Viewpoint kViewpoints[] = {
    {0.0f, 0.0f, {0.0f, 0.0f, 0.0f}},
    {0.05f, 0.0f, {0.0f, -240000.0f, -200000.0f}},
    {-0.0125f, -0.025f, {-120000.0f, 100000.0f, 0.0f}},
    {0.0f, 0.0f, {0.0f, 0.0f, 0.0f}},
};

// A pool node with its own additive shape.
void initChildNode(SceneNode* node, uint32_t flags, void* geometry, MaterialList* list) {
  initSceneNodeWithShape(node);
  node->embeddedShape.shapeFlags = kShapeAdditive | flags;
  node->embeddedShape.geometry = geometry;
  node->embeddedShape.materials = list;
}

bool buildGeometries(ClusterBurstField* f) {
  AllocNode* c = f->container;
  MeshGeometry** g = f->geometries;
  g[kClusterSpark] = newSingleParticle(c, 1000.0f);
  g[kClusterFlare] = newSingleParticle(c, 3000.0f);
  g[kClusterTile] = buildDiscMesh(c, 4000.0f, PointCount{4});
  g[kClusterBlade] = buildDiamondMesh(c, 3000.0f, 100000.0f);
  g[kClusterPillar] = buildBoxMesh(c, 2000.0f, 18000.0f, 2000.0f);
  g[kClusterBeam] = buildBoxMesh(c, 700.0f, 700.0f, 220000.0f);
  g[kClusterFrame] = buildRingMesh(c, 70000.0f, 71500.0f, PointCount{4});
  g[kClusterHoop] = buildRingMesh(c, 90000.0f, 93000.0f, PointCount{40});
  g[kClusterStar] = buildStarMesh(c, 5000.0f, 8000.0f, 450.0f);
  g[kClusterHalo6] = buildDiscMesh(c, 5000.0f, PointCount{6});
  for (MeshGeometry* mesh : f->geometries)
    if (!mesh) return false;
  swapVertexMaterials01(g[kClusterBlade]);  // bright tips, dark middle
  translateMesh(g[kClusterBeam], 0.0f, 0.0f, 90000.0f);
  rotateMesh(g[kClusterHoop], 1.5707964f, 0.0f, 0.0f);  // a quarter turn about x
  translateMesh(g[kClusterHoop], 0.0f, 0.0f, 90000.0f);
  rotateMesh(g[kClusterStar], 0.0f, 0.0f, 0.2f);
  return true;
}

// One point of the field at a new x and y, drawn in that order.
void drawPointXY(Particle& p) {
  p.x = randomRange(kPointXBase, kPointXRange);
  p.y = randomRange(kPointYBase, kPointYRange);
}

bool buildPointField(ClusterBurstField* f) {
  AllocNode* c = f->container;
  f->pointField = newMeshGeometry(c, kClusterPointCount, 0, 0, 0);
  MaterialList* list = newMaterialList(c, kClusterPointColours);
  f->pointNode = newShapeNode(c, kTransformTranslate);
  if (!f->pointField || !list || !f->pointNode) return false;
  Particle* points = particlesOf(f->pointField);
  for (int32_t j = 0; j < kClusterPointCount; ++j) {
    Particle& p = points[j];
    p.size = 1000.0f;
    p.materialIndex = j % kClusterPointColours;
    drawPointXY(p);
    p.z = randomRange(kPointZBase, kPointZRange);
  }
  for (int32_t k = 0; k < kClusterPointColours; ++k) list->entry(k) = animatedMaterial(f->context, 2, 2, k);
  f->pointNode->shape->shapeFlags = kShapeAdditive | kShapeParticleDiscs;
  f->pointNode->shape->geometry = f->pointField;
  f->pointNode->shape->materials = list;
  linkNodeAtHead(&f->fieldGroup->firstChild, f->pointNode);
  return true;
}

bool buildScene(ClusterBurstField* f) {
  AllocNode* c = f->container;
  if (!buildRingColourLists(c, f->context, kRingValues.animatorSet, f->lists)) return false;
  f->starList = newMaterialList(c, 2);
  if (!f->starList) return false;
  f->starList->entry(0) = animatedMaterial(f->context, 2, 2, 1);
  f->starList->entry(1) = const_cast<Material*>(fixedMaterial(0));
  f->view = newRingView(c, 0.0f, 0.0f, 0.0f);
  f->root = newSceneNode(c);
  f->stage = newSceneNode(c);
  f->fieldGroup = newSceneNode(c);
  f->emitterGroup = newSceneNode(c);
  if (!f->view || !f->root || !f->stage || !f->fieldGroup || !f->emitterGroup) return false;
  for (SceneNode* group : {f->root, f->stage, f->fieldGroup, f->emitterGroup})
    group->transformKind = kTransformRotateZYX;
  linkNodeAtHead(&f->view->roots, f->root);
  linkNodeAtHead(&f->root->firstChild, f->stage);
  linkNodeAtHead(&f->stage->firstChild, f->fieldGroup);
  linkNodeAtHead(&f->stage->firstChild, f->emitterGroup);
  setUpRingEmitters(&f->ring, kRingValues);
  if (!buildRingMarkers(&f->ring, c, &f->emitterGroup->firstChild, f->lists)) return false;
  if (!buildPointField(f)) return false;
  return buildGeometries(f);
}

// The end of an object's life: its children, its top node and its record go back to the quota,
// each element once.
void retireObject(ElementQuota* quota, ClusterParticle* p) {
  SceneNode* top = p->node;
  releaseNodeTree(quota, top->firstChild);
  top->firstChild = nullptr;  // so that the record's removal does not return the children again
  removeBurstObject(quota, p, top);
}

// One object of a release: its elements in the order top node, record, children; false (and
// nothing kept) when the quota cannot give them all.
bool releaseObject(ClusterBurstField* f, const ClusterBurstSpec& burstSpec, float energy, float dirX, float dirY,
                   const float origin[3]) {
  const int32_t shapeIndex = burstSpec.shape >= 0 && burstSpec.shape < kClusterBurstShapeCount ? burstSpec.shape : 0;
  const ObjectShape& shape = kObjectShapes[shapeIndex];
  void* elements[kClusterBurstMaxObjectElements];
  if (!takeObjectElements(f->quotas, elements, clusterBurstObjectElements(shapeIndex))) return false;
  MaterialList* list = f->lists[burstSpec.colour];

  auto* top = static_cast<SceneNode*>(elements[0]);
  initSceneNode(top, kTransformRotateZ);
  linkNodeAtHead(&f->fieldGroup->firstChild, top);
  auto* child = static_cast<SceneNode*>(elements[2]);
  const bool star = shapeIndex == kStarShape;
  initChildNode(child, shape.flags, f->geometries[shape.geometry], star ? f->starList : list);
  linkNodeAtHead(&top->firstChild, child);
  if (star) {
    auto* halo = static_cast<SceneNode*>(elements[3]);
    initChildNode(halo, kShapeSmoothMesh | kShapeTwoSided, f->geometries[kClusterHalo6], list);
    halo->opacity = kStarHaloOpacity;
    linkNodeAtHead(&top->firstChild, halo);
  }

  auto* record = new (elements[1]) ClusterParticle;
  record->burstSpec = &burstSpec;
  record->node = top;
  record->dirX = dirX;
  record->dirY = dirY;
  // Each uniform over plus or minus half the jitter, x drawn before y.
  record->originX = origin[0] + randomRange(-0.5f * burstSpec.jitter, burstSpec.jitter);
  record->originY = origin[1] + randomRange(-0.5f * burstSpec.jitter, burstSpec.jitter);
  record->originZ = origin[2];
  record->age = 0.0f;
  record->energy = energy;
  linkBurstObject(&f->ring, record);
  return true;
}

void release(ClusterBurstField* f, BurstEmitter* emitter, const ClusterBurstSpec& burstSpec, float energy,
             const float origin[3]) {
  emitter->lastRelease = f->ring.now;
  for (int32_t k = 0; k < burstSpec.count; ++k) {
    float dirX, dirY;
    ringDirection(f->burstAngle, burstSpec.count, k, &dirX, &dirY);
    releaseObject(f, burstSpec, energy, dirX, dirY, origin);  // an object the quota cannot hold is skipped
  }
}

void stepEmitters(ClusterBurstField* f) {
  const float level50 = audioLevel(f->context, kBrightLevel);
  const float level60 = audioLevel(f->context, kWideLevel);
  EmitterRing& ring = f->ring;
  for (BurstEmitter& e : ring.emitters) {
    advanceRingEmitter(&e, ring.cycle, kRingValues, ring.currentRow);
    float position[3];
    emitterPosition(e, kRingValues, position);
    updateRingMarker(&e, kRingValues, ring.now, position, level50, level60);
    if (e.intensity <= kShownWindow || !e.row) continue;
    const ClusterBurstSpec& burstSpec = static_cast<const ClusterBurstSpec*>(e.row)[e.colour];
    const float energy = emitterEnergy(audioLevel(f->context, e.levelIndex), e.intensity);
    if (e.lastRelease + burstSpec.interval <= ring.now) release(f, &e, burstSpec, energy, position);
  }
}

void stepPointField(ClusterBurstField* f) {
  Particle* points = particlesOf(f->pointField);
  for (int32_t j = 0; j < kClusterPointCount; ++j) {
    Particle& p = points[j];
    if (p.z < kPointNear) {
      p.z += kPointZRange;
      drawPointXY(p);
    } else {
      p.z -= kPointPace;
    }
  }
}

}  // namespace

const ClusterBurstSpec* clusterBurstSpecRow(int32_t mode) {
  return mode >= 0 && mode < kClusterBurstModeCount ? kSpecTable.rows[mode] : nullptr;
}

int32_t clusterBurstElementSize() { return static_cast<int32_t>(std::max(sizeof(ClusterParticle), sizeof(SceneNode))); }

int32_t clusterBurstObjectElements(int32_t shape) { return shape == kStarShape ? 4 : 3; }

float clusterBurstOpacity(float age, float energy) {
  float k;
  if (age < 0.1f)
    k = age / 0.1f;
  else if (age <= 0.6f)
    k = 1.0f;
  else
    k = (1.0f - age) / 0.4f;
  return k * energy;
}

float clusterBurstScale(float energy) { return 0.8f * energy + 0.2f; }

float clusterBurstDepth(float originZ, float age) {
  // The point field's pace (5000 per tick) over the six seconds of life, in this order.
  return originZ + age * -5000.0f * 6.0f / 0.025f;
}

void releaseNodeTree(ElementQuota* quota, SceneNode* chain) {
  while (chain) {
    SceneNode* next = chain->next;  // the element's link word is overwritten when it goes back
    releaseNodeTree(quota, chain->firstChild);
    returnElement(quota, chain);
    chain = next;
  }
}

bool clusterBurstFieldCreate(ClusterBurstField* f, EngineContext* context, ElementQuota* quotas, intptr_t) {
  f->context = context;
  f->quotas = quotas;
  f->container = allocNodeCreate();
  if (!f->container) return false;
  f->burstAngle = 0;
  f->objectSpin = 0;
  f->spin = 0;
  f->spinSpeed = turnsToAngleWrapped(-0.0002f);
  f->ring.cycle = 0.0f;
  f->ring.now = 0.0f;
  f->ring.currentRow = nullptr;
  f->ring.objects = nullptr;
  if (!buildScene(f)) {
    clusterBurstFieldDestroy(f);
    return false;
  }
  return true;
}

void clusterBurstFieldDestroy(ClusterBurstField* f) {
  if (f->quotas) {
    for (BurstObject* record = f->ring.objects; record;) {
      BurstObject* next = record->next;
      retireObject(f->quotas, static_cast<ClusterParticle*>(record));
      record = next;
    }
  }
  f->ring.objects = nullptr;
  if (f->container) allocNodeFree(f->container);
  f->container = nullptr;
}

void clusterBurstFieldStep(ClusterBurstField* f) {
  f->burstAngle += turnsToAngleWrapped(0.025f);
  f->objectSpin += turnsToAngleWrapped(1.0f / 2800.0f);
  advanceRingClock(&f->ring);
  for (BurstObject* record = f->ring.objects; record;) {
    BurstObject* next = record->next;
    auto* p = static_cast<ClusterParticle*>(record);
    p->age += kAgeStep;
    if (p->age >= 1.0f) retireObject(f->quotas, p);
    record = next;
  }
  stepPointField(f);
  if (!f->ring.currentRow) return;
  stepEmitters(f);
  f->spin += f->spinSpeed;
}

void clusterBurstFieldPrepareFrame(ClusterBurstField* f) {
  Particle* points = particlesOf(f->pointField);
  for (int32_t j = 0; j < kClusterPointCount; ++j) {
    Particle& p = points[j];
    p.transparency = p.z < kPointFadeDepth ? 1.0f - p.z / kPointFadeDepth : 0.0f;  // fades out near by
  }
  for (BurstObject* record = f->ring.objects; record; record = record->next) {
    const auto* p = static_cast<const ClusterParticle*>(record);
    const ClusterBurstSpec& s = *p->burstSpec;
    SceneNode* node = p->node;
    node->opacity = clusterBurstOpacity(p->age, p->energy);
    node->scale = clusterBurstScale(p->energy);
    node->angleZ = f->objectSpin;
    node->z = clusterBurstDepth(p->originZ, p->age);
    const float radius = s.radiusGrowth * p->age + s.radiusBase;
    if (s.motion == kClusterMotionSpiral) {
      // The direction turns back by a quarter turn over the life.
      float sinT, cosT;
      sinCos(turnsToAngleWrapped((1.0f - p->age) * -0.25f), &sinT, &cosT);
      node->x = p->originX + (p->dirX * cosT - p->dirY * sinT) * radius;
      node->y = p->originY + (p->dirX * sinT + p->dirY * cosT) * radius;
    } else {
      node->x = p->originX + p->dirX * radius;
      node->y = p->originY + p->dirY * radius;
    }
  }
}

void clusterBurstFieldDraw(ClusterBurstField* f, int32_t variant, float, float level) {
  const Viewpoint& vp = kViewpoints[variant];
  f->stage->angleX = turnsToAngleWrapped(vp.turnsX);
  f->stage->angleY = turnsToAngleWrapped(vp.turnsY);
  f->stage->angleZ = variant == 3 ? f->spin : 0;
  setViewCamera(f->view, vp.camera[0], vp.camera[1], vp.camera[2]);
  f->view->sampleStep = kSampleStep;
  setViewFade(f->view, level);
  renderView(f->view);
}

void clusterBurstFieldSetMode(ClusterBurstField* self, int32_t mode) {
  setRingMode(&self->ring, clusterBurstSpecRow(mode));
}

constexpr ClassOperations<ClusterBurstField> kOperations = {.create = clusterBurstFieldCreate,
                                                            .destroy = clusterBurstFieldDestroy,
                                                            .step = clusterBurstFieldStep,
                                                            .prepareFrame = clusterBurstFieldPrepareFrame,
                                                            .draw = clusterBurstFieldDraw,
                                                            .setMode = clusterBurstFieldSetMode};

const VisualClass* clusterBurstFieldClass() {
  static const ElementRequest kRequests[1] = {{clusterBurstElementSize(), kClusterBurstElementCount}};
  static const VisualClass kClass = makeVisualClass<ClusterBurstField, kOperations>(
      {.requests = kRequests, .maxDrawVariant = lastIndex(kViewpoints), .maxMode = kClusterBurstModeCount - 1});
  return &kClass;
}

}  // namespace mb
