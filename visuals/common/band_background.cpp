#include "visuals/common/band_background.h"

#include "base/alloc_tree.h"
#include "engine/class_adapter.h"
#include "render/mesh_generators.h"
#include "visuals/common/background_scene.h"
#include "visuals/common/band_background_internal.h"

namespace mb {

namespace {

// Material 0 is shade 0 (the top and bottom edges), material 1 shade 2 (the middle).
constexpr int32_t kShades[2] = {0, 2};

bool buildScene(BandBackground* b) {
  AllocNode* c = b->container;
  b->view = newSceneView(c);
  if (!b->view) return false;
  // Corners take material 0, the two mid-height vertices at x = +-50 material 1.
  MeshGeometry* mesh = buildBandRectMesh(c, kBackgroundWidth, kBackgroundHeight, 0, 0, 1, 0, 0, 1);
  b->rectangle = addMeshNode(c, &b->view->roots, kTransformTranslate, kShapeSmoothMesh, mesh,
                             backgroundMaterials(c, b->context, kShades, 2));
  return b->rectangle != nullptr;
}

}  // namespace

bool bandBackgroundCreate(BandBackground* b, EngineContext* context, ElementQuota*, intptr_t) {
  b->context = context;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  if (!buildScene(b)) {
    bandBackgroundDestroy(b);
    return false;
  }
  return true;
}

void bandBackgroundDestroy(BandBackground* b) {
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void bandBackgroundDraw(BandBackground* self, int32_t, float, float level) {
  drawBackgroundView(self->view, 1.0f, level);
}

constexpr ClassOperations<BandBackground> kOperations = {
    .create = bandBackgroundCreate, .destroy = bandBackgroundDestroy, .draw = bandBackgroundDraw};

const VisualClass* bandBackgroundClass() {
  static const VisualClass kClass = makeVisualClass<BandBackground, kOperations>();
  return &kClass;
}

}  // namespace mb
