#include "host/song_font.h"

#include "base/alloc_tree.h"
#include "base/text.h"
#include "host/frame_buffer.h"
#include "host/glyph_outline.h"
#include "render/outline.h"

namespace mb {

// Shift-JIS bytes, written out so that no editor's code page can change them.
const char kDefaultSongFace[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
const char kFallbackSongFace[] = "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E";

namespace {

// What was selected into the font device context before the current song font. A song font is
// always destroyed before the next one is created, so one value serves.
PlatformFont gPreviousFont = nullptr;

constexpr int32_t kFaceNameSize = static_cast<int32_t>(sizeof(SongFont::faceName));

// Copies face into the record, at most 255 bytes and never half a double-byte character.
void copyFaceName(SongFont* songFont, const char* face) {
  int32_t length = 0;
  while (face[length] != '\0' && length < kFaceNameSize - 1) {
    uint8_t byte = static_cast<uint8_t>(face[length]);
    if (isShiftJisLeadByte(byte)) {
      if (face[length + 1] == '\0' || length + 2 > kFaceNameSize - 1) break;
      songFont->faceName[length] = face[length];
      songFont->faceName[length + 1] = face[length + 1];
      length += 2;
    } else {
      songFont->faceName[length] = face[length];
      ++length;
    }
  }
  songFont->faceName[length] = '\0';
  songFont->faceNameLength = length;
}

}  // namespace

uint32_t glyphCharacterCode(const char* text) {
  uint8_t first = static_cast<uint8_t>(text[0]);
  uint8_t second = first == 0 ? 0 : static_cast<uint8_t>(text[1]);
  if (second == 0 || !isShiftJisLeadByte(first)) return first;
  return static_cast<uint32_t>(first) * 256u + second;
}

SongFont* createSongFont(AllocNode* container, const char* face) {
  DrawContext dc = fontDC();
  if (!dc) return nullptr;
  auto* songFont = static_cast<SongFont*>(allocateGlobalBlock(sizeof(SongFont)));
  if (!songFont) return nullptr;
  copyFaceName(songFont, face ? face : kDefaultSongFace);

  const FontServices& fonts = fontServices();
  int32_t height = fonts.fontHeight(dc, kSongFontPoints);
  songFont->font = fonts.createTrueTypeFont(dc, songFont->faceName, height);
  if (!songFont->font) songFont->font = fonts.createFont(height, kShiftJisCharset, kFallbackSongFace);
  gPreviousFont = fonts.selectFont(dc, songFont->font);

  // Direction probe: the first points of "." as the font delivers them; edge reversal does not
  // change the order of the points.
  if (songFont->keepDirection == 0) {
    songFont->keepDirection = outlineIsClockwise(buildGlyphOutline(container, songFont, ".")) ? 1 : 0;
  }
  return songFont;
}

void destroySongFont(SongFont* songFont) {
  if (!songFont) return;
  const FontServices& fonts = fontServices();
  DrawContext dc = fontDC();
  if (dc && gPreviousFont) fonts.selectFont(dc, gPreviousFont);
  gPreviousFont = nullptr;
  if (songFont->font) fonts.deleteFont(songFont->font);
  freeGlobalBlock(songFont);
}

AllocNode* buildGlyphOutline(AllocNode* container, const SongFont* songFont, const char* text) {
  DrawContext dc = fontDC();
  if (!songFont || !dc || !text) return nullptr;
  const FontServices& fonts = fontServices();
  const uint32_t code = glyphCharacterCode(text);
  const int32_t one = convertToFixed(1.0f);
  const GlyphTransform identity{one, 0, 0, one};

  GlyphMetrics metrics{};
  uint32_t size = fonts.glyphOutline(dc, code, &metrics, 0, nullptr, &identity);
  if (size == kGlyphOutlineError) return nullptr;
  if (size == 0) return convertNativeGlyph(container, nullptr, 0, metrics.cellIncX / 64.0f, songFont->keepDirection);

  auto* buffer = static_cast<uint8_t*>(allocateGlobalBlock(size));
  if (!buffer) return nullptr;
  AllocNode* node = nullptr;
  // Success is any value but the error; the data is walked within the size asked for (bytes the
  // system left unwritten are zero and make the buffer malformed, never readable past its end).
  if (fonts.glyphOutline(dc, code, &metrics, size, buffer, &identity) != kGlyphOutlineError) {
    node = convertNativeGlyph(container, buffer, size, metrics.cellIncX / 64.0f, songFont->keepDirection);
  }
  freeGlobalBlock(buffer);
  return node;
}

}  // namespace mb
