#include "visuals/common/flat_background.h"

#include "base/alloc_tree.h"
#include "engine/class_adapter.h"
#include "visuals/common/background_scene.h"
#include "visuals/common/flat_background_internal.h"

namespace mb {

bool flatBackgroundCreate(FlatBackground* b, EngineContext* context, ElementQuota*, intptr_t) {
  b->context = context;
  b->container = allocNodeCreate();
  if (!b->container) return false;
  b->view = buildBackdropView(b->container, context, &b->rectangle);
  if (!b->view) {
    flatBackgroundDestroy(b);
    return false;
  }
  return true;
}

void flatBackgroundDestroy(FlatBackground* b) {
  if (b->container) allocNodeFree(b->container);
  b->container = nullptr;
}

void flatBackgroundDraw(FlatBackground* self, int32_t, float, float level) {
  drawBackgroundView(self->view, 1.0f, level);
}

constexpr ClassOperations<FlatBackground> kOperations = {
    .create = flatBackgroundCreate, .destroy = flatBackgroundDestroy, .draw = flatBackgroundDraw};

const VisualClass* flatBackgroundClass() {
  static const VisualClass kClass = makeVisualClass<FlatBackground, kOperations>();
  return &kClass;
}

}  // namespace mb
