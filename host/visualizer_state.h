// The plug-in's state, one per instance: created at the handler's 'init', freed at 'clr '. The
// player hands its address back with every message. The engine keeps pointers to its texts, so it
// never moves and outlives every engine context.
#pragma once

#include <cstdint>

#include "engine/context.h"
#include "engine/preferences.h"
#include "host/frame_buffer.h"

namespace mb {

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
  // The showing's record holds defaults because the stored value was unusable at 'show': a save
  // puts only the fields the showing changed into a stored record.
  bool showingFromDefaults;
  // A change that the last save point could not write (the stored value could not be read), held
  // after the engine is gone: the edition's slot and the fields of it to save (none: nothing held).
  // 'clr ' tries to save it; the next 'show' puts the fields over the loaded slot as a change.
  EditionSettings unsavedSlot;
  uint16_t unsavedFields;
};

}  // namespace mb
