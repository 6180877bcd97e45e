// The visualizer's message handler: turns the player's messages into engine calls, owns the
// plug-in state and the engine block, and decides when the preference record is loaded and saved.
#pragma once

#include <cstdint>

#include "host/player_records.h"
#include "host/visualizer_state.h"

namespace mb {

// The handler registered with the player; refCon is the VisualizerState (null before 'init').
int32_t MB_PLAYER_CALL visualPluginHandler(uint32_t code, void* message, void* refCon);

// Copies a length-prefixed text (length byte, then the characters) into a 256-byte field with a
// NUL after it; returns the number of characters.
int32_t copyCountedString(char (&destination)[kSongTextSize], const uint8_t* source);

// Copies the track and stream fields (null: empties the texts and zeroes the numbers).
void copyTrackInfo(VisualizerState& state, const PlayerTrackRecord* track, const PlayerStreamRecord* stream);

// Passes the state's song information to the engine (command 1) when an engine context exists.
void sendSongInfo(const VisualizerState& state);

// Converts the player's rectangle (top, left, bottom, right as 16-bit values) to a DrawRect.
DrawRect decodeDrawRect(const PlayerWindowMessage& message);

// The library's own module handle, from the library entry hook (the options dialog lives there).
void setModuleHandle(void* module);

}  // namespace mb
