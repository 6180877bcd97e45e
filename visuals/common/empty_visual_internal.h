// The instance record and the operations of the class in empty_visual.h, for its own file and its
// tests.
#pragma once

#include "base/types.h"

namespace mb {

struct ElementQuota;
struct EngineContext;

// The instance record: empty, so the instance is the smallest block the engine allocates (an
// instance size of 0 would make the engine skip the class).
struct EmptyVisual {};

// The operations of the class; step, prepareFrame and setMode would do nothing and are left out.
bool emptyVisualCreate(EmptyVisual* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void emptyVisualDestroy(EmptyVisual* self);
void emptyVisualDraw(EmptyVisual* self, int32_t variant, float scale, float level);

}  // namespace mb
