// Background 4: a large grid of randomly varied shades turning slowly about the centre.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode;
struct ElementQuota;
struct EngineContext;
struct SceneNode;
struct SceneView;
struct VisualClass;

constexpr BinaryAngle kGridTurnPerTick = 1200000u;  // one turn in about 3579 ticks

// The instance record.
struct RotatingGridBackground {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  BinaryAngle angle;     // 0 at create
  SceneView* view;
  SceneNode* grid;
};

bool rotatingGridBackgroundCreate(void* instance, EngineContext* context, ElementQuota* quotas,
                                  intptr_t createArgument);
void rotatingGridBackgroundDestroy(void* instance);
void rotatingGridBackgroundUnused(void* instance);
void rotatingGridBackgroundStep(void* instance);
void rotatingGridBackgroundPrepareFrame(void* instance);
void rotatingGridBackgroundDraw(void* instance, int32_t variant, float scale, float level);
void rotatingGridBackgroundSetMode(void* instance, int32_t mode);

const VisualClass* rotatingGridBackgroundClass();

}  // namespace mb
