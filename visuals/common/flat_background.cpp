#include "visuals/common/flat_background.h"

#include "base/alloc_tree.h"
#include "engine/visual_class.h"
#include "visuals/common/background_scene.h"

namespace mb {

namespace {

FlatBackground* self(void* instance) { return static_cast<FlatBackground*>(instance); }

}  // namespace

bool flatBackgroundCreate(void* instance, EngineContext* context, ElementQuota*, intptr_t) {
  FlatBackground* b = self(instance);
  b->context = context;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  b->view = buildBackdropView(b->container, context, &b->rectangle);
  if (!b->view) {
    flatBackgroundDestroy(instance);
    return false;
  }
  return true;
}

void flatBackgroundDestroy(void* instance) {
  FlatBackground* b = self(instance);
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void flatBackgroundUnused(void*) {}
void flatBackgroundStep(void*) {}
void flatBackgroundPrepareFrame(void*) {}

void flatBackgroundDraw(void* instance, int32_t, float, float level) {
  drawBackgroundView(self(instance)->view, 1.0f, level);
}

void flatBackgroundSetMode(void*, int32_t) {}

const VisualClass* flatBackgroundClass() {
  static const VisualClass kClass = {0,
                                     nullptr,
                                     static_cast<int32_t>(sizeof(FlatBackground)),
                                     0,
                                     flatBackgroundCreate,
                                     flatBackgroundDestroy,
                                     flatBackgroundUnused,
                                     flatBackgroundStep,
                                     flatBackgroundPrepareFrame,
                                     flatBackgroundDraw,
                                     flatBackgroundSetMode,
                                     0,
                                     0};
  return &kClass;
}

}  // namespace mb
