#include "visuals/common/empty_visual.h"

#include "engine/class_adapter.h"
#include "visuals/common/empty_visual_internal.h"

namespace mb {

bool emptyVisualCreate(EmptyVisual*, EngineContext*, ElementQuota*, intptr_t) { return true; }

void emptyVisualDestroy(EmptyVisual*) {}

void emptyVisualDraw(EmptyVisual*, int32_t, float, float) {}

constexpr ClassOperations<EmptyVisual> kOperations = {
    .create = emptyVisualCreate, .destroy = emptyVisualDestroy, .draw = emptyVisualDraw};

const VisualClass* emptyVisualClass() {
  static const VisualClass kClass = makeVisualClass<EmptyVisual, kOperations>();
  return &kClass;
}

}  // namespace mb
