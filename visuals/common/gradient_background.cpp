#include "visuals/common/gradient_background.h"

#include "base/alloc_tree.h"
#include "engine/visual_class.h"
#include "render/mesh_generators.h"
#include "visuals/common/background_scene.h"

namespace mb {

namespace {

GradientBackground* self(void* instance) { return static_cast<GradientBackground*>(instance); }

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

bool gradientBackgroundCreate(void* instance, EngineContext* context, ElementQuota*, intptr_t) {
  GradientBackground* b = self(instance);
  b->context = context;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  if (!buildScene(b)) {
    gradientBackgroundDestroy(instance);
    return false;
  }
  return true;
}

void gradientBackgroundDestroy(void* instance) {
  GradientBackground* b = self(instance);
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void gradientBackgroundUnused(void*) {}
void gradientBackgroundStep(void*) {}
void gradientBackgroundPrepareFrame(void*) {}

void gradientBackgroundDraw(void* instance, int32_t, float, float level) {
  drawBackgroundView(self(instance)->view, 1.0f, level);
}

void gradientBackgroundSetMode(void*, int32_t) {}

const VisualClass* gradientBackgroundClass() {
  static const VisualClass kClass = {0,
                                     nullptr,
                                     static_cast<int32_t>(sizeof(GradientBackground)),
                                     0,
                                     gradientBackgroundCreate,
                                     gradientBackgroundDestroy,
                                     gradientBackgroundUnused,
                                     gradientBackgroundStep,
                                     gradientBackgroundPrepareFrame,
                                     gradientBackgroundDraw,
                                     gradientBackgroundSetMode,
                                     0,
                                     0};
  return &kClass;
}

}  // namespace mb
