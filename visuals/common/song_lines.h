// Song text as glyphs: the outline of one character in the engine's song font, a whole text line
// of such glyphs, and the choice of the three song-information lines from the engine context's
// song texts (which point into the host's state and may be null or empty).
#pragma once

#include "base/alloc_tree.h"

namespace mb {

struct EngineContext;
struct MaterialList;
struct OutlineGeometry;
struct SceneNode;

// The outline of the one character in text (one byte, or a double-byte character) in the song
// font, built in container by the host; null when there is no font or the font has no outline.
OutlineGeometry* getSongFontGlyph(EngineContext* context, AllocNode* container, const char* text);

// A group node holding one glyph node per byte of text, in text order, laid out by advance and
// centred on x = 0. Every byte is one character (for labels in single-byte code). Bytes without
// an outline give nodes without geometry, which take no room. Null when text is null or empty or
// memory runs out.
SceneNode* buildTextLine(AllocNode* container, EngineContext* context, const char* text, MaterialList* materials);

// The three song lines, as stored (null or empty: the line is empty).
const char* getSongAlbum(const EngineContext* context);
// The stream title when there is one, otherwise the track name.
const char* chooseSongTitle(const EngineContext* context);
// The track name when a stream title is shown, otherwise the artist.
const char* chooseSongSubtitle(const EngineContext* context);

}  // namespace mb
