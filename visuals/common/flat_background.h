// Background 0: the whole picture in one flat colour, set 0 shade 0.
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
struct FlatBackground {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  SceneView* view;
  SceneNode* rectangle;
};

bool flatBackgroundCreate(void* instance, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void flatBackgroundDestroy(void* instance);
void flatBackgroundUnused(void* instance);
void flatBackgroundStep(void* instance);
void flatBackgroundPrepareFrame(void* instance);
void flatBackgroundDraw(void* instance, int32_t variant, float scale, float level);
void flatBackgroundSetMode(void* instance, int32_t mode);

const VisualClass* flatBackgroundClass();

}  // namespace mb
