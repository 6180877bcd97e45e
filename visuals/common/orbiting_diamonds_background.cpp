#include "visuals/common/orbiting_diamonds_background.h"

#include "base/alloc_tree.h"
#include "engine/class_adapter.h"
#include "render/mesh_generators.h"
#include "render/mesh_transforms.h"
#include "visuals/common/orbiting_diamonds_background_internal.h"

namespace mb {

namespace {

constexpr float kDiamondOpacity = 0.4f;
constexpr OrbitRanges kCreateRanges = {-31.5f, 63.0f, -45.0f, 90.0f};  // x [-45, 45), y [-31.5, 31.5)

bool buildScene(OrbitingDiamondsBackground* b) {
  AllocNode* c = b->container;
  b->backdropView = buildBackdropView(c, b->context, nullptr);
  b->diamondView = newSceneView(c);
  if (!b->backdropView || !b->diamondView) return false;
  // One diamond shared by all orbits: a 100 x 50 rectangle turned an eighth of a turn.
  MeshGeometry* diamond = buildRectMesh(c, 100.0f, 50.0f);
  if (!diamond) return false;
  rotateMesh(diamond, 0.0f, 0.0f, 0.785f);
  constexpr int32_t kShade1 = 1;
  MaterialList* materials = backgroundMaterials(c, b->context, &kShade1, 1);
  for (SceneNode*& group : b->groups) {
    group = newSceneNode(c);
    if (!group) return false;
    linkNodeAtHead(&b->diamondView->roots, group);
    SceneNode* node = addMeshNode(c, &group->firstChild, kTransformTranslate, kShapeFlatMesh, diamond, materials);
    if (!node) return false;
    node->x = 1.2f;
    node->z = -1.0f;
    node->opacity = kDiamondOpacity;
  }
  return true;
}

}  // namespace

bool orbitingDiamondsBackgroundCreate(OrbitingDiamondsBackground* b, EngineContext* context, ElementQuota*, intptr_t) {
  b->context = context;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  if (!buildScene(b)) {
    orbitingDiamondsBackgroundDestroy(b);
    return false;
  }
  setUpOrbits(b->orbits, kDiamondOrbitCount, kCreateRanges);
  return true;
}

void orbitingDiamondsBackgroundDestroy(OrbitingDiamondsBackground* b) {
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void orbitingDiamondsBackgroundStep(OrbitingDiamondsBackground* self) { stepOrbits(self->orbits, kDiamondOrbitCount); }

void orbitingDiamondsBackgroundPrepareFrame(OrbitingDiamondsBackground* b) {
  placeOrbitGroups(b->orbits, b->groups, kDiamondOrbitCount, false);
}

// The backdrop first, so the diamonds lie in front of it.
void orbitingDiamondsBackgroundDraw(OrbitingDiamondsBackground* b, int32_t, float, float level) {
  drawBackgroundView(b->backdropView, 1.0f, level);
  drawBackgroundView(b->diamondView, 1.0f, level);
}

void orbitingDiamondsBackgroundSetMode(OrbitingDiamondsBackground* self, int32_t) {
  redrawOrbits(self->orbits, kDiamondOrbitCount);
}

constexpr ClassOperations<OrbitingDiamondsBackground> kOperations = {
    .create = orbitingDiamondsBackgroundCreate,
    .destroy = orbitingDiamondsBackgroundDestroy,
    .step = orbitingDiamondsBackgroundStep,
    .prepareFrame = orbitingDiamondsBackgroundPrepareFrame,
    .draw = orbitingDiamondsBackgroundDraw,
    .setMode = orbitingDiamondsBackgroundSetMode};

const VisualClass* orbitingDiamondsBackgroundClass() {
  static const VisualClass kClass = makeVisualClass<OrbitingDiamondsBackground, kOperations>();
  return &kClass;
}

}  // namespace mb
