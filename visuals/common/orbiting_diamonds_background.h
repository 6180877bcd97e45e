// Background 3: ten translucent diamonds circling over a flat backdrop.
#pragma once

#include "base/types.h"
#include "visuals/common/background_scene.h"

namespace mb {

struct ElementQuota;
struct VisualClass;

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

bool orbitingDiamondsBackgroundCreate(void* instance, EngineContext* context, ElementQuota* quotas,
                                      intptr_t createArgument);
void orbitingDiamondsBackgroundDestroy(void* instance);
void orbitingDiamondsBackgroundUnused(void* instance);
void orbitingDiamondsBackgroundStep(void* instance);
void orbitingDiamondsBackgroundPrepareFrame(void* instance);
void orbitingDiamondsBackgroundDraw(void* instance, int32_t variant, float scale, float level);
void orbitingDiamondsBackgroundSetMode(void* instance, int32_t mode);

const VisualClass* orbitingDiamondsBackgroundClass();

}  // namespace mb
