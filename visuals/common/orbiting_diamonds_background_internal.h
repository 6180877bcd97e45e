// The instance record and the operations of the class in orbiting_diamonds_background.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/background_scene.h"

namespace mb {

struct EngineContext;

struct ElementQuota;

constexpr int32_t kDiamondOrbitCount = 10;

// The instance record.
struct OrbitingDiamondsBackground {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  Orbit orbits[kDiamondOrbitCount];
  SceneView* backdropView;
  SceneView* diamondView;
  SceneNode* groups[kDiamondOrbitCount];  // one per orbit; each holds one diamond
};

// The operations of the class.
bool orbitingDiamondsBackgroundCreate(OrbitingDiamondsBackground* self, EngineContext* context, ElementQuota* quotas,
                                      intptr_t createArgument);
void orbitingDiamondsBackgroundDestroy(OrbitingDiamondsBackground* self);
void orbitingDiamondsBackgroundStep(OrbitingDiamondsBackground* self);
void orbitingDiamondsBackgroundPrepareFrame(OrbitingDiamondsBackground* self);
void orbitingDiamondsBackgroundDraw(OrbitingDiamondsBackground* self, int32_t variant, float scale, float level);
void orbitingDiamondsBackgroundSetMode(OrbitingDiamondsBackground* self, int32_t mode);

}  // namespace mb
