#include "visuals/common/rotating_grid_background.h"

#include "base/alloc_tree.h"
#include "engine/colours.h"
#include "engine/visual_class.h"
#include "render/mesh_generators.h"
#include "visuals/common/background_scene.h"

namespace mb {

namespace {

RotatingGridBackground* self(void* instance) { return static_cast<RotatingGridBackground*>(instance); }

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

bool rotatingGridBackgroundCreate(void* instance, EngineContext* context, ElementQuota*, intptr_t) {
  RotatingGridBackground* b = self(instance);
  b->context = context;
  b->angle = 0;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  if (!buildScene(b)) {
    rotatingGridBackgroundDestroy(instance);
    return false;
  }
  return true;
}

void rotatingGridBackgroundDestroy(void* instance) {
  RotatingGridBackground* b = self(instance);
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void rotatingGridBackgroundUnused(void*) {}

void rotatingGridBackgroundStep(void* instance) { self(instance)->angle += kGridTurnPerTick; }

void rotatingGridBackgroundPrepareFrame(void* instance) {
  RotatingGridBackground* b = self(instance);
  if (b->grid) b->grid->angleZ = b->angle;
}

void rotatingGridBackgroundDraw(void* instance, int32_t, float, float level) {
  drawBackgroundView(self(instance)->view, kGridSampleStep, level);
}

void rotatingGridBackgroundSetMode(void*, int32_t) {}

const VisualClass* rotatingGridBackgroundClass() {
  static const VisualClass kClass = {0,
                                     nullptr,
                                     static_cast<int32_t>(sizeof(RotatingGridBackground)),
                                     0,
                                     rotatingGridBackgroundCreate,
                                     rotatingGridBackgroundDestroy,
                                     rotatingGridBackgroundUnused,
                                     rotatingGridBackgroundStep,
                                     rotatingGridBackgroundPrepareFrame,
                                     rotatingGridBackgroundDraw,
                                     rotatingGridBackgroundSetMode,
                                     0,
                                     0};
  return &kClass;
}

}  // namespace mb
