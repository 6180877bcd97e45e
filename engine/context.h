// The engine context: all state of one shown visualizer. It is the header of one zero-filled
// block that the host allocates at 'show': the header, the element-pool storage, the render
// arena and then the preference record.
#pragma once

#include "base/alloc_tree.h"
#include "base/types.h"
#include "engine/audio_levels.h"
#include "engine/colours.h"
#include "engine/keys.h"
#include "engine/layers.h"
#include "engine/tick.h"
#include "engine/visual_class.h"

namespace mb {

struct PreferenceRecord;
struct EditionSettings;
struct SongFont;

// Answer of engine command 3.
struct EngineSizes {
  int32_t preferenceSize;  // 6184
  int32_t contextSize;     // header + element-pool bytes + render arena
};

// Answer of engine command 6.
struct PluginIdentity {
  const char* name;  // "Mirabelune Visualizer - <edition> -"
  int32_t majorVersion;
  int32_t minorVersion;
};

struct EngineContext {
  float tickLength;      // seconds per tick
  float startTime;       // the time given to engineInit
  float simTime;         // simulation time of the next tick
  int32_t tickCount;     // ticks run since engineInit
  int32_t renderedTick;  // tickCount when the last frame was rendered
  int32_t seed;
  int32_t width;
  int32_t height;
  AllocNode* allocRoot;  // owns everything the engine and its instances allocate
  void* poolHead;        // element-pool free list
  SpectrumBands bands;
  AudioLevelTable levels;
  // Song texts; they point into the host's state and are never owned here.
  const char* songName;
  const char* songFileName;
  const char* songArtist;
  const char* songAlbum;
  const char* songGenre;
  const char* songKind;
  const char* songComments;
  const char* streamTitle;
  const char* streamURL;
  const char* streamMessage;
  // Current selections (T, B, P, L, I).
  int32_t currentColourScheme;
  int32_t currentBackground;
  int32_t currentEffect;
  int32_t currentViewpoint;
  int32_t currentInfoStyle;
  SongFont* songFont;
  ColourAnimatorGrid colourAnimators;  // [set][shade][variant]
  ClassEntry classes[kClassCount];
  DisplayLayer layers[kLayerCount];
  OsdTextRecord osdText;
  PreferenceRecord* preferences;
  EditionSettings* editionSlot;  // this build's slot inside preferences
  uint8_t changed;               // 1 when the record changed since command 7 last fetched it
  uint16_t changedFields;        // SlotField bits of the slot's fields stored since the host took them
  // Timer stamps in seconds of simulation time, 0 = disarmed.
  float osdStamp;
  float inputStamp;
  float highlightStamp;
  float policyStamps[kPolicyTimerCount];
  float songInfoStamp;
  float helpStamp;
  float logoStamp;
  int32_t editionVisualDelay;  // ticks before the edition visual first fades in
  int32_t songInfoDelay;       // ticks of delay for the next song-information request
  uint8_t ignoreNextSongInfo;
};

// The parts of the engine block behind the header.
inline unsigned char* enginePoolStorage(EngineContext* context) {
  return reinterpret_cast<unsigned char*>(context) + sizeof(EngineContext);
}
// The render arena lies behind the element-pool storage (poolTotals.poolBytes).
unsigned char* engineRenderArena(EngineContext* context);

// True once engineInit succeeded and until engineFree: a zero header is not a live context.
inline bool engineIsLive(const EngineContext* context) { return context && context->allocRoot; }

}  // namespace mb
