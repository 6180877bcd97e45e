// The instance record and the operations of the class in flat_background.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode;
struct ElementQuota;
struct EngineContext;
struct SceneNode;
struct SceneView;

// The instance record.
struct FlatBackground {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  SceneView* view;
  SceneNode* rectangle;
};

// The operations of the class.
bool flatBackgroundCreate(FlatBackground* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void flatBackgroundDestroy(FlatBackground* self);
void flatBackgroundDraw(FlatBackground* self, int32_t variant, float scale, float level);

}  // namespace mb
