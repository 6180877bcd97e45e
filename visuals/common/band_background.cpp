#include "visuals/common/band_background.h"

#include "base/alloc_tree.h"
#include "engine/visual_class.h"
#include "render/mesh_generators.h"
#include "visuals/common/background_scene.h"

namespace mb {

namespace {

BandBackground* self(void* instance) { return static_cast<BandBackground*>(instance); }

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

bool bandBackgroundCreate(void* instance, EngineContext* context, ElementQuota*, intptr_t) {
  BandBackground* b = self(instance);
  b->context = context;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  if (!buildScene(b)) {
    bandBackgroundDestroy(instance);
    return false;
  }
  return true;
}

void bandBackgroundDestroy(void* instance) {
  BandBackground* b = self(instance);
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void bandBackgroundUnused(void*) {}
void bandBackgroundStep(void*) {}
void bandBackgroundPrepareFrame(void*) {}

void bandBackgroundDraw(void* instance, int32_t, float, float level) {
  drawBackgroundView(self(instance)->view, 1.0f, level);
}

void bandBackgroundSetMode(void*, int32_t) {}

const VisualClass* bandBackgroundClass() {
  static const VisualClass kClass = {0,
                                     nullptr,
                                     static_cast<int32_t>(sizeof(BandBackground)),
                                     0,
                                     bandBackgroundCreate,
                                     bandBackgroundDestroy,
                                     bandBackgroundUnused,
                                     bandBackgroundStep,
                                     bandBackgroundPrepareFrame,
                                     bandBackgroundDraw,
                                     bandBackgroundSetMode,
                                     0,
                                     0};
  return &kClass;
}

}  // namespace mb
