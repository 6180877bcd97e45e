// The instance record and the operations of the class in rotating_grid_background.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode;
struct ElementQuota;
struct EngineContext;
struct SceneNode;
struct SceneView;

constexpr BinaryAngle kGridTurnPerTick = 1200000u;  // one turn in about 3579 ticks

// The instance record.
struct RotatingGridBackground {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  BinaryAngle angle;     // 0 at create
  SceneView* view;
  SceneNode* grid;
};

// The operations of the class.
bool rotatingGridBackgroundCreate(RotatingGridBackground* self, EngineContext* context, ElementQuota* quotas,
                                  intptr_t createArgument);
void rotatingGridBackgroundDestroy(RotatingGridBackground* self);
void rotatingGridBackgroundStep(RotatingGridBackground* self);
void rotatingGridBackgroundPrepareFrame(RotatingGridBackground* self);
void rotatingGridBackgroundDraw(RotatingGridBackground* self, int32_t variant, float scale, float level);

}  // namespace mb
