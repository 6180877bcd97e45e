#include "host/message_handler.h"

#include <cstring>

#include "base/platform.h"
#include "base/text.h"
#include "engine/audio_levels.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/settings.h"
#include "host/debug_overlay.h"
#include "host/engine_calls.h"
#include "host/options_dialog.h"
#include "host/preference_store.h"
#include "host/time_source.h"

namespace mb {

namespace {

void* gModule = nullptr;

// The state whose options dialog is open. The modal dialog lets the player's messages through: a
// 'clr ' of this state then leaves freeing it to the options request, which still uses it.
VisualizerState* gConfiguring = nullptr;
bool gFreeAfterDialog = false;

void clearTrackTexts(VisualizerState& state) {
  state.name[0] = state.fileName[0] = state.artist[0] = state.album[0] = '\0';
  state.genre[0] = state.kind[0] = state.comments[0] = '\0';
  state.trackNumber = state.numTracks = 0;
  state.totalTimeInMS = state.startTimeInMS = state.stopTimeInMS = 0;
  state.bitRate = state.sampleRateFixed = 0;
}

// The time for a call of the live engine. The engine keeps its simulation time below 2048 s by
// moving it back 1024 s at a time; the host's clock moves back by as much in the same call, so that
// the time it passes stays in step with the simulation.
float engineNow(const VisualizerState& state) {
  if (state.engineContext && engine().rebaseClock) moveClockBase(engine().rebaseClock(state.engineContext));
  return getCurrentSeconds();
}

// The fields a save puts into a stored record: the whole slot, or only the fields changed when
// the showing started from defaults (its other fields are no setting of the user's).
uint16_t fieldsToSave(const VisualizerState& state, uint16_t changedFields) {
  return state.showingFromDefaults ? changedFields : kAllSlotFields;
}

// Fetches and clears the engine's changed flag and, with it, the fields changed; saves the record
// when the flag was set. A save that wrote nothing (the stored value could not be read, or the
// write failed) raises both again so that the next save point tries once more, and answers false.
bool saveWhenChanged(VisualizerState& state) {
  EngineContext* context = state.engineContext;
  if (!context) return true;  // e.g. hidden while the modal dialog ran
  uint8_t changed = 0;
  engine().command(context, engineNow(state), kCommandChangedFlag, &changed);
  const uint16_t fields = takeChangedFields(context);
  if (!changed ||
      savePreferences(state.preferences, state.preferenceSize, editionIndex(), fieldsToSave(state, fields))) {
    return true;
  }
  context->changed = 1;
  context->changedFields |= fields;
  return false;
}

// The edition's slot in the showing's record.
EditionSettings* shownSlot(const VisualizerState& state) { return editionSettings(state.preferences, editionIndex()); }

// The change that the last save point of the engine could not write stays with the state.
void holdUnsaved(VisualizerState& state) {
  state.unsavedSlot = *shownSlot(state);
  state.unsavedFields = fieldsToSave(state, state.engineContext->changedFields);
}

// The held change without an engine: its fields go into a stored record; where none is stored
// (absent, of another type, without a valid header), the whole record of every edition's defaults
// with the held fields over this edition's slot. A value that cannot be read keeps it held.
void saveUnsaved(VisualizerState& state) {
  if (!state.unsavedFields || state.preferenceSize < sizeof(PreferenceRecord)) return;
  auto* record = static_cast<PreferenceRecord*>(allocateGlobalBlock(state.preferenceSize));  // zero-filled
  if (!record) return;
  initPreferenceDefaults(record);
  copySlotFields(editionSettings(record, editionIndex()), state.unsavedSlot, state.unsavedFields);
  if (savePreferences(record, state.preferenceSize, editionIndex(), state.unsavedFields)) state.unsavedFields = 0;
  freeGlobalBlock(record);
}

// A held change goes over the freshly loaded slot (over the defaults where nothing is stored, so
// that the engine keeps it), to be saved with the showing's changes.
void takeOverUnsaved(VisualizerState& state, PreferenceLoad load) {
  if (!state.unsavedFields) return;
  if (load == PreferenceLoad::Absent) initPreferenceDefaults(state.preferences);
  copySlotFields(shownSlot(state), state.unsavedSlot, state.unsavedFields);
}

void destroyEngine(VisualizerState& state) {
  endOptionsDialog(state.engineContext);
  engine().free(state.engineContext);
  freeGlobalBlock(state.engineContext);
  state.engineContext = nullptr;
  state.preferences = nullptr;
}

void hide(VisualizerState& state) {
  state.visible = false;
  releaseOverlayDC();
  releaseFrameBuffer();
  if (!state.engineContext) return;
  if (!saveWhenChanged(state)) holdUnsaved(state);
  destroyEngine(state);
}

void takeWindow(VisualizerState& state, const PlayerWindowMessage& message) {
  state.window = message.window;
  state.drawRect = decodeDrawRect(message);
  createFrameBuffer(state.window, state.drawRect);
  acquireOverlayDC(state.window);
}

int32_t show(VisualizerState& state, const PlayerWindowMessage& message) {
  if (state.visible || state.engineContext) hide(state);
  state.visible = true;
  takeWindow(state, message);

  // The block holds the context header and the record behind it; sizes that cannot are refused.
  const uint64_t blockSize = static_cast<uint64_t>(state.contextSize) + state.preferenceSize;
  const bool sizesHold = state.contextSize >= sizeof(EngineContext) &&
                         state.preferenceSize >= sizeof(PreferenceRecord) &&
                         state.contextSize % alignof(PreferenceRecord) == 0 && blockSize <= 0xFFFFFFFCu;
  void* block = sizesHold ? allocateGlobalBlock(static_cast<uint32_t>(blockSize)) : nullptr;
  if (!block) return kStatusOutOfMemory;
  state.engineContext = static_cast<EngineContext*>(block);
  state.preferences = reinterpret_cast<PreferenceRecord*>(static_cast<uint8_t*>(block) + state.contextSize);
  const PreferenceLoad load = loadPreferences(state.preferences, state.preferenceSize);
  state.showingFromDefaults = load == PreferenceLoad::Unusable;
  takeOverUnsaved(state, load);
  startClock();  // the new engine's time starts at 0, whenever the library was loaded
  const int32_t seed = static_cast<int32_t>(readTickCount());
  if (!engine().init(state.engineContext, state.preferences, getCurrentSeconds(), seed)) {
    // The engine released what it built; no entry point may see this context again.
    freeGlobalBlock(block);
    state.engineContext = nullptr;
    state.preferences = nullptr;
    return kStatusOutOfMemory;
  }
  if (state.unsavedFields) {  // the engine holds the change now
    state.engineContext->changed = 1;
    state.engineContext->changedFields |= state.unsavedFields;
    state.unsavedFields = 0;
  }
  engine().resize(state.engineContext, engineNow(state), state.drawRect.right - state.drawRect.left,
                  state.drawRect.bottom - state.drawRect.top);
  sendSongInfo(state);
  return kStatusOk;
}

int32_t createState(PlayerStateInitMessage* message) {
  auto* state = static_cast<VisualizerState*>(allocateGlobalBlock(sizeof(VisualizerState)));
  if (!state) return kStatusOutOfMemory;
  if (message) message->refCon = state;
  EngineSizes sizes = {};
  engine().command(nullptr, getCurrentSeconds(), kCommandSizes, &sizes);
  state->contextSize = sizes.contextSize > 0 ? static_cast<uint32_t>(sizes.contextSize) : 0;
  state->preferenceSize = sizes.preferenceSize > 0 ? static_cast<uint32_t>(sizes.preferenceSize) : 0;
  return kStatusOk;
}

void sendSpectrum(const VisualizerState& state, const PlayerRenderMessage* message) {
  if (!state.engineContext || !message || !message->data) return;
  SpectrumFrame frame;
  std::memcpy(frame.channel[0], message->data->spectrum[0], kSpectrumValues);
  std::memcpy(frame.channel[1], message->data->spectrum[1], kSpectrumValues);
  engine().command(state.engineContext, engineNow(state), kCommandSpectrum, &frame);
}

}  // namespace

void setModuleHandle(void* module) { gModule = module; }

DrawRect decodeDrawRect(const PlayerWindowMessage& message) {
  return DrawRect{message.left, message.top, message.right, message.bottom};
}

int32_t copyCountedString(char (&destination)[kSongTextSize], const uint8_t* source) {
  const int32_t count = source[0];  // at most 255: the field always has room for the NUL
  std::memcpy(destination, source + 1, static_cast<size_t>(count));
  destination[count] = '\0';
  return count;
}

void copyTrackInfo(VisualizerState& state, const PlayerTrackRecord* track, const PlayerStreamRecord* stream) {
  if (track) {
    copyCountedString(state.name, track->name);
    copyCountedString(state.fileName, track->fileName);
    copyCountedString(state.artist, track->artist);
    copyCountedString(state.album, track->album);
    copyCountedString(state.genre, track->genre);
    copyCountedString(state.kind, track->kind);
    state.trackNumber = track->trackNumber;
    state.numTracks = track->numTracks;
    copyCountedString(state.comments, track->comments);
    state.totalTimeInMS = track->totalTimeInMS;
    state.startTimeInMS = track->startTimeInMS;
    state.stopTimeInMS = track->stopTimeInMS;
    state.bitRate = track->bitRate;
    state.sampleRateFixed = track->sampleRateFixed;
  } else {
    clearTrackTexts(state);
  }
  if (stream) {
    copyCountedString(state.streamTitle, stream->streamTitle);
    copyCountedString(state.streamURL, stream->streamURL);
    copyCountedString(state.streamMessage, stream->streamMessage);
  } else {
    state.streamTitle[0] = state.streamURL[0] = state.streamMessage[0] = '\0';
  }
}

void sendSongInfo(const VisualizerState& state) {
  if (!state.engineContext) return;
  SongInfo info = {
      state.name,          state.fileName,     state.artist,      state.album,           state.genre,
      state.kind,          state.comments,     state.trackNumber, state.numTracks,       state.totalTimeInMS,
      state.startTimeInMS, state.stopTimeInMS, state.bitRate,     state.sampleRateFixed, state.streamTitle,
      state.streamURL,     state.streamMessage};
  engine().command(state.engineContext, engineNow(state), kCommandSongInfo, &info);
}

int32_t MB_PLAYER_CALL visualPluginHandler(uint32_t code, void* message, void* refCon) {
  auto* state = static_cast<VisualizerState*>(refCon);
  if (code == msg::kInit) return createState(static_cast<PlayerStateInitMessage*>(message));
  if (code == msg::kCleanup) {
    if (state) {
      hide(*state);  // whatever is still shown or held goes before the state
      saveUnsaved(*state);
      if (state == gConfiguring) {
        gFreeAfterDialog = true;
      } else {
        freeGlobalBlock(state);
      }
    }
    return kStatusOk;
  }
  switch (code) {
    case msg::kUnpause:
    case msg::kSetPosition:
    case msg::kTurnOff:
    case msg::kTurnOn:
    case msg::kUpdate:
      return kStatusOk;
    case msg::kShow:
    case msg::kSetWindow:
    case msg::kHide:
    case msg::kIdle:
    case msg::kRenderData:
    case msg::kConfigure:
    case msg::kChangeTrack:
    case msg::kPlay:
    case msg::kStop:
    case msg::kPause:
      break;
    case msg::kEvent: {
      const auto* event = static_cast<const PlayerEventMessage*>(message);
      if (state && event && event->event) {
        engine().key(state->engineContext, engineNow(*state), event->event->message[0]);
      }
      return kStatusUnhandled;  // the player handles the key as well
    }
    default:
      return kStatusUnhandled;
  }
  if (!state) return kStatusOk;

  switch (code) {
    case msg::kShow:
      if (!message) return kStatusOk;
      return show(*state, *static_cast<const PlayerWindowMessage*>(message));
    case msg::kSetWindow:
      if (!message) return kStatusOk;
      takeWindow(*state, *static_cast<const PlayerWindowMessage*>(message));
      engine().resize(state->engineContext, engineNow(*state), state->drawRect.right - state->drawRect.left,
                      state->drawRect.bottom - state->drawRect.top);
      return kStatusOk;
    case msg::kHide:
      hide(*state);
      return kStatusOk;
    case msg::kIdle:
      if (state->visible) {
        engine().idle(state->engineContext, engineNow(*state));
        engine().render(state->engineContext, engineNow(*state));
      }
      return kStatusOk;
    case msg::kRenderData:
      sendSpectrum(*state, static_cast<const PlayerRenderMessage*>(message));
      return kStatusOk;
    case msg::kConfigure:
      // One dialog at a time: its snapshot and context are the process's.
      if (state->engineContext && !gConfiguring) {
        if (engine().optionsDialog) {
          gConfiguring = state;
          engine().optionsDialog(gModule, state->window, state->engineContext);
          gConfiguring = nullptr;
        }
        if (gFreeAfterDialog) {  // cleaned up while the dialog ran
          gFreeAfterDialog = false;
          freeGlobalBlock(state);
          return kStatusOk;
        }
        saveWhenChanged(*state);
      }
      return kStatusOk;
    case msg::kChangeTrack:
    case msg::kPlay: {
      const auto* tracks = static_cast<const PlayerTrackMessage*>(message);
      copyTrackInfo(*state, tracks ? tracks->track : nullptr, tracks ? tracks->stream : nullptr);
      sendSongInfo(*state);
      return kStatusOk;
    }
    default:  // 'vstp', 'vpau'
      copyTrackInfo(*state, nullptr, nullptr);
      sendSongInfo(*state);
      return kStatusOk;
  }
}

}  // namespace mb
