// What the engine needs from the host above it: the song font, made from the system's fonts,
// with the outlines of its characters, and the window's debug text. The host installs its
// services when the plug-in loads; until then there is no song font and debug text goes nowhere.
#pragma once

#include <cstdint>

namespace mb {

struct AllocNode;
struct SongFont;

struct HostServices {
  // The song font for face (null: the default face); null when none can be made.
  SongFont* (*createSongFont)(AllocNode* container, const char* face);
  void (*destroySongFont)(SongFont* font);
  // The outline of the one character in text (one byte, or a double-byte character) built in
  // container; its node, or null.
  AllocNode* (*buildGlyphOutline)(AllocNode* container, const SongFont* font, const char* text);
  void (*setDebugTextColour)(uint8_t red, uint8_t green, uint8_t blue);
  void (*drawDebugLine)(int32_t line, const char* text, int32_t length);
};

// The services in use.
const HostServices& hostServices();
// Installs the host's services; null restores the ones that do nothing. The table must outlive
// its use.
void setHostServices(const HostServices* services);

}  // namespace mb
