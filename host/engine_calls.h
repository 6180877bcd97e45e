// The engine entry points as the host calls them: one table, so that the host's tests can put a
// recording engine in the real one's place.
#pragma once

#include <cstdint>

#include "base/platform.h"
#include "engine/context.h"

namespace mb {

struct PreferenceRecord;

struct EngineCalls {
  bool (*init)(EngineContext* context, PreferenceRecord* record, float now, int32_t seed);
  void (*free)(EngineContext* context);
  void (*resize)(EngineContext* context, float now, int32_t width, int32_t height);
  void (*key)(EngineContext* context, float now, uint16_t key);
  void (*command)(EngineContext* context, float now, int32_t command, void* record);
  void (*idle)(EngineContext* context, float now);
  void (*render)(EngineContext* context, float now);
  void (*cleanup)();
  void (*sizePool)();
  // The modal options dialog on the live context (runOptionsDialog).
  int32_t (*optionsDialog)(void* module, WindowHandle owner, EngineContext* context);
  // Moves the simulation clock back once it has run far: the seconds the host's clock moves back
  // with it (engineRebaseClock). Null: the clock never moves.
  float (*rebaseClock)(EngineContext* context);
};

// Connects the engine and the renderer to the host: the song font, the debug text and the frame
// buffer as the output of composed frames.
void connectHostServices();
// connectHostServices, then registers the running edition's classes and sizes the element pool
// (the real engine's sizePool, at the player's 'init').
void prepareEngine();

// The calls in use: the real engine unless replaced.
const EngineCalls& engine();
// Replaces the calls in use; null restores the real engine. The table must outlive its use.
void setEngineCalls(const EngineCalls* calls);

}  // namespace mb
