// The instance record and the operations of the class in orbiting_rings_background.h, for its own
// file and its tests.
#pragma once

#include "base/types.h"
#include "visuals/common/background_scene.h"

namespace mb {

struct EngineContext;

struct ElementQuota;

constexpr int32_t kRingOrbitCount = 5;

// The instance record.
struct OrbitingRingsBackground {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  Orbit orbits[kRingOrbitCount];
  SceneView* backdropView;
  SceneView* ringView;
  SceneNode* groups[kRingOrbitCount];  // one per orbit; each holds one ring
};

// The operations of the class.
bool orbitingRingsBackgroundCreate(OrbitingRingsBackground* self, EngineContext* context, ElementQuota* quotas,
                                   intptr_t createArgument);
void orbitingRingsBackgroundDestroy(OrbitingRingsBackground* self);
void orbitingRingsBackgroundStep(OrbitingRingsBackground* self);
void orbitingRingsBackgroundPrepareFrame(OrbitingRingsBackground* self);
void orbitingRingsBackgroundDraw(OrbitingRingsBackground* self, int32_t variant, float scale, float level);
void orbitingRingsBackgroundSetMode(OrbitingRingsBackground* self, int32_t mode);

}  // namespace mb
