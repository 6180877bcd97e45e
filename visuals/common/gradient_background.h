// Background 2: a vertical gradient from shade 0 at the bottom edge to shade 2 at the top.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode;
struct ElementQuota;
struct EngineContext;
struct SceneNode;
struct SceneView;
struct VisualClass;

// The instance record.
struct GradientBackground {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  SceneView* view;
  SceneNode* rectangle;
};

bool gradientBackgroundCreate(void* instance, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void gradientBackgroundDestroy(void* instance);
void gradientBackgroundUnused(void* instance);
void gradientBackgroundStep(void* instance);
void gradientBackgroundPrepareFrame(void* instance);
void gradientBackgroundDraw(void* instance, int32_t variant, float scale, float level);
void gradientBackgroundSetMode(void* instance, int32_t mode);

const VisualClass* gradientBackgroundClass();

}  // namespace mb
