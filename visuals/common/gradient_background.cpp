#include "visuals/common/gradient_background.h"

#include "base/alloc_tree.h"
#include "engine/class_adapter.h"
#include "render/mesh_generators.h"
#include "visuals/common/background_scene.h"
#include "visuals/common/gradient_background_internal.h"

namespace mb {

namespace {

// Material 0 is shade 0 (the bottom edge), material 1 shade 2 (the top edge).
constexpr int32_t kShades[2] = {0, 2};

bool buildScene(GradientBackground* b) {
  AllocNode* c = b->container;
  b->view = newSceneView(c);
  if (!b->view) return false;
  // The corners at y = -37.5 take material 0, those at y = +37.5 material 1.
  MeshGeometry* mesh = buildGradientRectMesh(c, kBackgroundWidth, kBackgroundHeight, 0, 0, 1, 1);
  b->rectangle = addMeshNode(c, &b->view->roots, kTransformTranslate, kShapeSmoothMesh, mesh,
                             backgroundMaterials(c, b->context, kShades, 2));
  return b->rectangle != nullptr;
}

}  // namespace

bool gradientBackgroundCreate(GradientBackground* b, EngineContext* context, ElementQuota*, intptr_t) {
  b->context = context;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  if (!buildScene(b)) {
    gradientBackgroundDestroy(b);
    return false;
  }
  return true;
}

void gradientBackgroundDestroy(GradientBackground* b) {
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void gradientBackgroundDraw(GradientBackground* self, int32_t, float, float level) {
  drawBackgroundView(self->view, 1.0f, level);
}

constexpr ClassOperations<GradientBackground> kOperations = {
    .create = gradientBackgroundCreate, .destroy = gradientBackgroundDestroy, .draw = gradientBackgroundDraw};

const VisualClass* gradientBackgroundClass() {
  static const VisualClass kClass = makeVisualClass<GradientBackground, kOperations>();
  return &kClass;
}

}  // namespace mb
