// The instance record and the operations of the class in gradient_background.h, for its own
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
struct GradientBackground {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  SceneView* view;
  SceneNode* rectangle;
};

// The operations of the class.
bool gradientBackgroundCreate(GradientBackground* self, EngineContext* context, ElementQuota* quotas,
                              intptr_t createArgument);
void gradientBackgroundDestroy(GradientBackground* self);
void gradientBackgroundDraw(GradientBackground* self, int32_t variant, float scale, float level);

}  // namespace mb
