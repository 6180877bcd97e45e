// Background 5: five translucent elliptic rings circling and spinning over a flat backdrop.
#pragma once

#include "base/types.h"
#include "visuals/common/background_scene.h"

namespace mb {

struct ElementQuota;
struct VisualClass;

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

bool orbitingRingsBackgroundCreate(void* instance, EngineContext* context, ElementQuota* quotas,
                                   intptr_t createArgument);
void orbitingRingsBackgroundDestroy(void* instance);
void orbitingRingsBackgroundUnused(void* instance);
void orbitingRingsBackgroundStep(void* instance);
void orbitingRingsBackgroundPrepareFrame(void* instance);
void orbitingRingsBackgroundDraw(void* instance, int32_t variant, float scale, float level);
void orbitingRingsBackgroundSetMode(void* instance, int32_t mode);

const VisualClass* orbitingRingsBackgroundClass();

}  // namespace mb
