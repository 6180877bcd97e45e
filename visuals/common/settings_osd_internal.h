// The instance record and the operations of the class in settings_osd.h, for its own file and its
// tests.
#pragma once

#include "base/types.h"
#include "engine/keys.h"

namespace mb {

struct AllocNode;
struct ElementQuota;
struct EngineContext;
struct MaterialList;
struct SceneNode;
struct SceneView;

// One row per setting, in the record's order B, T, P, L, I; row 0 at the bottom.
constexpr int32_t kOsdRowCount = kSettingCount;
constexpr int32_t kOsdRangeGlyphs = 12;    // cells of a range row
constexpr int32_t kOsdTitleRow = 3;        // built-in outline row of the title
constexpr int32_t kOsdFontRow = 0;         // built-in outline row of the character font
constexpr float kOsdVisibleAbove = 0.05f;  // at or below this show level nothing is placed or drawn

// The setMode codes' level motions: each tick x += factor * x + addend.
constexpr float kOsdShowRate = 0.0525f;
constexpr float kOsdHideFactor = -0.029166667f;  // -7/240
constexpr float kOsdHighlightRate = 0.13125f;

// The instance record.
struct SettingsOsd {
  EngineContext* context;
  AllocNode* container;  // owns every scene record of the instance
  float showLevel;       // 0..1
  float showAddend;
  float showFactor;
  float highlightLevel;  // 0..1: how far the highlighted row has grown
  float highlightAddend;
  float highlightFactor;
  OsdTextRecord* text;  // the engine's overlay texts
  SceneView* panelView;
  SceneView* textView;
  MaterialList* panelMaterials;  // light blue, fully transparent
  MaterialList* textMaterials;   // one entry, set for each pass of a draw
  SceneNode* panel;
  SceneNode* textGroup;
  SceneNode* codeRows[kOsdRowCount];
  SceneNode* rangeRows[kOsdRowCount];
  SceneNode* titleRow;
};

// The operations of the class.
bool settingsOsdCreate(SettingsOsd* self, EngineContext* context, ElementQuota* quotas, intptr_t createArgument);
void settingsOsdDestroy(SettingsOsd* self);
void settingsOsdStep(SettingsOsd* self);
void settingsOsdPrepareFrame(SettingsOsd* self);
void settingsOsdDraw(SettingsOsd* self, int32_t variant, float scale, float level);
void settingsOsdSetMode(SettingsOsd* self, int32_t mode);

}  // namespace mb
