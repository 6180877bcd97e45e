#include "visuals/common/rotating_grid_background.h"

#include "base/alloc_tree.h"
#include "engine/class_adapter.h"
#include "engine/colours.h"
#include "render/mesh_generators.h"
#include "visuals/common/background_scene.h"
#include "visuals/common/rotating_grid_background_internal.h"

namespace mb {

namespace {

constexpr float kGridOpacity = 0.5f;
constexpr float kGridSampleStep = 2.0f;  // every second pixel row
constexpr int32_t kGridVertices = 16;    // 3 x 3 cells, vertex k takes material k

bool buildScene(RotatingGridBackground* b) {
  AllocNode* c = b->container;
  b->view = newSceneView(c);
  MeshGeometry* mesh = buildGridMesh(c, 150.0f, 150.0f, CellCount{3}, CellCount{3});
  MaterialList* materials = newMaterialList(c, kGridVertices);
  if (!b->view || !mesh || !materials) return false;
  // Random variants of shade 1 on the border; the inner four take shade 0 on one diagonal (6, 9)
  // and shade 2 on the other (5, 10), drawn in this order.
  for (int32_t k = 0; k < kGridVertices; ++k) materials->entry(k) = randomAnimatedMaterial(b->context, 0, 1);
  materials->entry(6) = randomAnimatedMaterial(b->context, 0, 0);
  materials->entry(9) = randomAnimatedMaterial(b->context, 0, 0);
  materials->entry(5) = randomAnimatedMaterial(b->context, 0, 2);
  materials->entry(10) = randomAnimatedMaterial(b->context, 0, 2);
  b->grid = addMeshNode(c, &b->view->roots, kTransformRotateZ, kShapeSmoothMesh, mesh, materials);
  if (!b->grid) return false;
  b->grid->opacity = kGridOpacity;
  return true;
}

}  // namespace

bool rotatingGridBackgroundCreate(RotatingGridBackground* b, EngineContext* context, ElementQuota*, intptr_t) {
  b->context = context;
  b->angle = 0;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  if (!buildScene(b)) {
    rotatingGridBackgroundDestroy(b);
    return false;
  }
  return true;
}

void rotatingGridBackgroundDestroy(RotatingGridBackground* b) {
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void rotatingGridBackgroundStep(RotatingGridBackground* self) { self->angle += kGridTurnPerTick; }

void rotatingGridBackgroundPrepareFrame(RotatingGridBackground* b) {
  if (b->grid) b->grid->angleZ = b->angle;
}

void rotatingGridBackgroundDraw(RotatingGridBackground* self, int32_t, float, float level) {
  drawBackgroundView(self->view, kGridSampleStep, level);
}

constexpr ClassOperations<RotatingGridBackground> kOperations = {.create = rotatingGridBackgroundCreate,
                                                                 .destroy = rotatingGridBackgroundDestroy,
                                                                 .step = rotatingGridBackgroundStep,
                                                                 .prepareFrame = rotatingGridBackgroundPrepareFrame,
                                                                 .draw = rotatingGridBackgroundDraw};

const VisualClass* rotatingGridBackgroundClass() {
  static const VisualClass kClass = makeVisualClass<RotatingGridBackground, kOperations>();
  return &kClass;
}

}  // namespace mb
