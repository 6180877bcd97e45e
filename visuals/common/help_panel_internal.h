// The instance record, the line table and the operations of the class in help_panel.h, for its
// own file and its tests.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode;
struct ElementQuota;
struct EngineContext;
struct MaterialList;
struct SceneNode;
struct SceneView;

// One line of the help: a built-in outline row set at a column offset on a numbered line.
struct HelpLine {
  int32_t row;
  float column;
  float line;
};

constexpr int32_t kHelpLineCount = 30;
extern const HelpLine kHelpLines[kHelpLineCount];

constexpr float kHelpRate = 1.0f / 60.0f;   // level per tick: a fade takes about 60 ticks
constexpr float kHelpVisibleFrom = 0.005f;  // below this level nothing is drawn

// The instance record.
struct HelpPanel {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  float level;           // 0..1
  float rate;            // added every tick
  SceneView* panelView;
  SceneView* textView;
  SceneNode* textGroup;
  MaterialList* panelMaterials;  // opaque black
  MaterialList* textMaterials;   // opaque white
};

// The operations of the class.
bool helpPanelCreate(HelpPanel* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void helpPanelDestroy(HelpPanel* self);
void helpPanelStep(HelpPanel* self);
void helpPanelDraw(HelpPanel* self, int32_t variant, float scale, float level);
void helpPanelSetMode(HelpPanel* self, int32_t mode);

}  // namespace mb
