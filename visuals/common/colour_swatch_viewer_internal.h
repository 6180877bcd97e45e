// The instance record and the operations of the class in colour_swatch_viewer.h, for its own file
// and its tests.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode;
struct ElementQuota;
struct EngineContext;
struct SceneView;

// The instance record.
struct ColourSwatchViewer {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  int32_t mode;          // 0, 1, 2: the set 1, 2 or 3 view beside set 0's; any other: set 0's alone
  SceneView* set0View;   // 21 stripes
  SceneView* set1View;   // 42 bars and 7 labels each
  SceneView* set3View;
  SceneView* set2View;
};

// The operations of the class.
bool colourSwatchViewerCreate(ColourSwatchViewer* self, EngineContext* context, ElementQuota* quotas,
                              intptr_t createArgument);
void colourSwatchViewerDestroy(ColourSwatchViewer* self);
void colourSwatchViewerDraw(ColourSwatchViewer* self, int32_t variant, float scale, float level);
void colourSwatchViewerSetMode(ColourSwatchViewer* self, int32_t mode);

}  // namespace mb
