// The plug-in's state, one per instance: created at the handler's 'init', freed at 'clr '. The
// player hands its address back with every message. The engine keeps pointers to its texts, so it
// never moves and outlives every engine context.
#pragma once

#include <cstdint>

#include "engine/context.h"
#include "host/frame_buffer.h"

namespace mb {

struct PreferenceRecord;

constexpr int32_t kSongTextSize = 256;

struct VisualizerState {
  WindowHandle window;
  DrawRect drawRect;
  char name[kSongTextSize];
  char fileName[kSongTextSize];
  char artist[kSongTextSize];
  char album[kSongTextSize];
  char genre[kSongTextSize];
  char kind[kSongTextSize];
  int32_t trackNumber;
  int32_t numTracks;
  char comments[kSongTextSize];
  int32_t totalTimeInMS;
  int32_t startTimeInMS;
  int32_t stopTimeInMS;
  int32_t bitRate;
  int32_t sampleRateFixed;
  char streamTitle[kSongTextSize];
  char streamURL[kSongTextSize];
  char streamMessage[kSongTextSize];
  bool visible;
  uint32_t contextSize;
  uint32_t preferenceSize;
  // The engine block (context, then the preference record); both null while no engine exists.
  EngineContext* engineContext;
  PreferenceRecord* preferences;
};

}  // namespace mb
