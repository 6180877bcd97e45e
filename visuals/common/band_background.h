// Background 1: a horizontal band, shade 0 at the top and bottom edges running to shade 2 along
// the horizontal middle.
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
struct BandBackground {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  SceneView* view;
  SceneNode* rectangle;
};

bool bandBackgroundCreate(void* instance, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void bandBackgroundDestroy(void* instance);
void bandBackgroundUnused(void* instance);
void bandBackgroundStep(void* instance);
void bandBackgroundPrepareFrame(void* instance);
void bandBackgroundDraw(void* instance, int32_t variant, float scale, float level);
void bandBackgroundSetMode(void* instance, int32_t mode);

const VisualClass* bandBackgroundClass();

}  // namespace mb
