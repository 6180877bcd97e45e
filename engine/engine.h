// The engine's entry points, called by the host on the player's thread. Every entry point but
// engineFree and engineCleanup takes now: seconds from the host's time source. Key, resize, idle,
// command (with a context) and render (when it renders) first advance the simulation to now.
// A null context, or one whose header is zero (never built, freed, or failed to build), is left
// alone by every entry point.
#pragma once

#include "base/types.h"
#include "engine/context.h"

namespace mb {

// engineCommand numbers.
enum EngineCommand : int32_t {
  kCommandSongInfo = 1,     // SongInfo, needs a context
  kCommandSpectrum = 2,     // SpectrumFrame, needs a context
  kCommandSizes = 3,        // EngineSizes
  kCommandIdentity = 6,     // PluginIdentity
  kCommandChangedFlag = 7,  // one byte, needs a context
};

// Builds the context in the zero-filled block from the preference record behind it. On failure
// everything built is released, the header is zero again and false is returned; the host then
// frees the block and calls no other entry point on it.
bool engineInit(EngineContext* context, PreferenceRecord* record, float now, int32_t seed);
// Releases the context and leaves the header zero; harmless on a zero header.
void engineFree(EngineContext* context);
// Advance; store the size; set the renderer's viewport. A side below 1 pixel keeps the old
// viewport, and frames are skipped until a valid size arrives.
void engineResize(EngineContext* context, float now, int32_t width, int32_t height);
void engineKey(EngineContext* context, float now, uint16_t key);
// context may be null: commands 3 and 6 still answer.
void engineCommand(EngineContext* context, float now, int32_t command, void* record);
void engineIdle(EngineContext* context, float now);
// Renders one frame when a tick ran since the last one.
void engineRender(EngineContext* context, float now);
// Keeps the simulation's float seconds exact for as long as the visualizer is shown. Once the
// simulation time has reached 2048 s, it, the start time and every armed timer stamp move back by
// 1024 s, and the result is 1024: the caller moves the clock it reads `now` from back by as much
// before its next call. Otherwise, and for a null or dead context, nothing moves and the result
// is 0.
float engineRebaseClock(EngineContext* context);
void engineCleanup();

}  // namespace mb
