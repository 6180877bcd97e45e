#include "visuals/common/orbiting_rings_background.h"

#include "base/alloc_tree.h"
#include "engine/class_adapter.h"
#include "engine/colours.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "visuals/common/orbiting_rings_background_internal.h"

namespace mb {

namespace {

constexpr float kRingOpacity = 0.3f;
constexpr int32_t kRingPoints = 108;
constexpr OrbitRanges kCreateRanges = {-87.5f, 105.0f, -125.0f, 150.0f};  // x [-125, 25), y [-87.5, 17.5)

// One ring shared by all orbits: an ellipse (x scaled by 0.7) whose band from radius 120 to 121 is
// solid shade 1 and whose band from 100 to 120 fades from shade 1 to transparent at 100.
MeshGeometry* buildRing(AllocNode* c) {
  MeshGeometry* ring = buildDoubleRingMesh(c, 100.0f, 120.0f, 121.0f, PointCount{kRingPoints});
  if (!ring) return nullptr;
  scaleMesh(ring, 0.7f, 1.0f, 1.0f);
  // The first circle is the outer one (radius 121): it takes the solid colour of the middle one.
  for (int32_t k = 0; k < kRingPoints; ++k) ring->vertices[k].materialIndex = 0;
  return ring;
}

bool buildScene(OrbitingRingsBackground* b) {
  AllocNode* c = b->container;
  b->backdropView = buildBackdropView(c, b->context, nullptr);
  b->ringView = newSceneView(c);
  MeshGeometry* ring = buildRing(c);
  MaterialList* materials = newMaterialList(c, 2);
  if (!b->backdropView || !b->ringView || !ring || !materials) return false;
  materials->entry(0) = animatedMaterial(b->context, kBackgroundColourSet, 1, 0);
  // Palette entry 0 is fully transparent black; the renderer only reads it.
  materials->entry(1) = const_cast<Material*>(fixedMaterial(0));
  for (SceneNode*& group : b->groups) {
    group = newSceneNode(c);
    if (!group) return false;
    group->transformKind = kTransformRotateZ;
    linkNodeAtHead(&b->ringView->roots, group);
    SceneNode* node = addMeshNode(c, &group->firstChild, kTransformTranslate, kShapeSmoothMesh, ring, materials);
    if (!node) return false;
    node->opacity = kRingOpacity;
  }
  return true;
}

}  // namespace

bool orbitingRingsBackgroundCreate(OrbitingRingsBackground* b, EngineContext* context, ElementQuota*, intptr_t) {
  b->context = context;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  if (!buildScene(b)) {
    orbitingRingsBackgroundDestroy(b);
    return false;
  }
  setUpOrbits(b->orbits, kRingOrbitCount, kCreateRanges);
  return true;
}

void orbitingRingsBackgroundDestroy(OrbitingRingsBackground* b) {
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void orbitingRingsBackgroundStep(OrbitingRingsBackground* self) { stepOrbits(self->orbits, kRingOrbitCount); }

// Each ring turns once per revolution of its orbit.
void orbitingRingsBackgroundPrepareFrame(OrbitingRingsBackground* b) {
  placeOrbitGroups(b->orbits, b->groups, kRingOrbitCount, true);
}

// The backdrop first, so the rings lie in front of it.
void orbitingRingsBackgroundDraw(OrbitingRingsBackground* b, int32_t, float, float level) {
  drawBackgroundView(b->backdropView, 1.0f, level);
  drawBackgroundView(b->ringView, 1.0f, level);
}

void orbitingRingsBackgroundSetMode(OrbitingRingsBackground* self, int32_t) {
  redrawOrbits(self->orbits, kRingOrbitCount);
}

constexpr ClassOperations<OrbitingRingsBackground> kOperations = {.create = orbitingRingsBackgroundCreate,
                                                                  .destroy = orbitingRingsBackgroundDestroy,
                                                                  .step = orbitingRingsBackgroundStep,
                                                                  .prepareFrame = orbitingRingsBackgroundPrepareFrame,
                                                                  .draw = orbitingRingsBackgroundDraw,
                                                                  .setMode = orbitingRingsBackgroundSetMode};

const VisualClass* orbitingRingsBackgroundClass() {
  static const VisualClass kClass = makeVisualClass<OrbitingRingsBackground, kOperations>();
  return &kClass;
}

}  // namespace mb
