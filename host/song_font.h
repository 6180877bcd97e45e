// The song font: the typeface the song information is drawn in, and the outlines of its
// characters as OutlineGeometry records.
#pragma once

#include "base/platform.h"
#include "base/types.h"

namespace mb {

struct AllocNode;

struct SongFont {
  int32_t faceNameLength;  // characters in faceName
  char faceName[256];      // requested face, system multi-byte code page, NUL-terminated
  PlatformFont font;       // the font made for the face, selected into the font device context
  uint8_t keepDirection;   // 1: outlines run clockwise (y up) and keep their direction; 0: reversed
};

// Point size of the song font.
inline constexpr int32_t kSongFontPoints = 48;

// The face used when no face is given ("MS P Gothic" in full-width letters, Shift-JIS) and the
// face created when no TrueType font has the requested name ("MS Gothic", Shift-JIS).
extern const char kDefaultSongFace[];
extern const char kFallbackSongFace[];

// Creates the song font for face (null: the default face) on the frame buffer's font device
// context (fontDC()) and selects it there. container only hosts the temporary direction probe.
// Null when no font device context exists or the record cannot be allocated.
SongFont* createSongFont(AllocNode* container, const char* face);

// Selects the previous font back (when the device context still exists), deletes the font and
// frees the record. Null does nothing.
void destroySongFont(SongFont* songFont);

// The outline of the one character in text (one byte and NUL, or the two bytes of a double-byte
// character) built in container; its node, or null when there is no font, no device context, or
// the system gives no valid outline.
AllocNode* buildGlyphOutline(AllocNode* container, const SongFont* songFont, const char* text);

// The character code of text: text[0] * 256 + text[1] when text[0] is a Shift-JIS lead byte
// (0x81-0x9F, 0xE0-0xFC) and text[1] is not NUL; otherwise text[0] alone.
uint32_t glyphCharacterCode(const char* text);

}  // namespace mb
