// Display layers: ten fade slots that show class entries, each with a pending request.
// Layers are drawn 0 to 9, back to front; 1, 3 and 5 hand their content to the outgoing
// partner 0, 2 and 4 when a new request is promoted.
#pragma once

#include "base/types.h"

namespace mb {

struct ClassEntry;
struct EngineContext;

enum class LayerState : int32_t {
  Idle = 0,
  Waiting = 1,  // delay running
  FadingIn = 2,
  Shown = 3,
  FadeOutRequested = 4,
  Holding = 5,
  FadingOut = 6,
};

// Layers in states FadingIn..FadingOut are drawn.
inline bool layerIsDrawn(LayerState state) { return state >= LayerState::FadingIn && state <= LayerState::FadingOut; }

constexpr int32_t kNoMode = -1;  // a layer mode of -1 sends nothing

struct LayerRequest {
  ClassEntry* entry;  // null: no request pending
  int32_t variant;
  int32_t delay;  // ticks spent Waiting
  int32_t fadeIn;
  int32_t hold;
  int32_t fadeOut;
  int32_t fadeInMode;
  int32_t shownMode;
  int32_t fadeOutMode;
  int32_t goneMode;
};

struct DisplayLayer {
  LayerState state;
  float level;        // fade level 0..1, the class's draw opacity
  int32_t countdown;  // ticks left in the current state
  float levelStep;    // added to level every tick
  DisplayLayer* partner;
  ClassEntry* entry;  // null when Idle
  int32_t variant;
  int32_t fadeIn;
  int32_t hold;
  int32_t fadeOut;
  int32_t fadeInMode;
  int32_t shownMode;
  int32_t fadeOutMode;
  int32_t goneMode;
  LayerRequest request;
};

constexpr int32_t kLayerCount = 10;

// Layer roles.
constexpr int32_t kOutgoingBackgroundLayer = 0;
constexpr int32_t kBackgroundLayer = 1;
constexpr int32_t kOutgoingEditionLayer = 2;
constexpr int32_t kEditionLayer = 3;
constexpr int32_t kOutgoingSongInfoLayer = 4;
constexpr int32_t kSongInfoLayer = 5;
constexpr int32_t kHelpLayer = 6;
constexpr int32_t kSettingsOsdLayer = 7;
constexpr int32_t kUnusedLayer = 8;
constexpr int32_t kLogoLayer = 9;

// Stores the request on the layer (replacing a pending one), unless the layer's current content
// is already this entry with this variant.
void queueLayerRequest(DisplayLayer* layer, const LayerRequest& request);

// setMode on the pending request's entry, or on the current entry when none is pending.
void sendLayerMode(DisplayLayer* layer, int32_t value);

// The three layer steps of one tick, over all ten layers in order.
void countLayers(EngineContext* context);
void promoteLayerRequests(EngineContext* context);
void runLayerStateMachines(EngineContext* context);

}  // namespace mb
