#include "tests/visuals/test_glyph_source.h"

#include <cstring>

#include "engine/context.h"
#include "render/outline.h"
#include "render/outline_library.h"

namespace mb::test {

namespace {

constexpr int32_t kAsciiRow = 0;
constexpr int32_t kJapaneseRow = 4;
// The Shift-JIS codes of row 4's characters, in row order.
constexpr uint16_t kJapaneseCodes[] = {0x8349, 0x8376, 0x8356, 0x8387, 0x8393, 0x82CC, 0x95CF,
                                       0x8D58, 0x8169, 0x8F87, 0x8E9F, 0x9149, 0x91F0, 0x816A};

const OutlineGeometry* libraryGlyph(const char* text) {
  const auto first = static_cast<uint8_t>(text[0]);
  if (first >= 0x20 && first < 0x7F && text[1] == '\0') return getOutlineRowEntry(kAsciiRow, first);
  const uint16_t code = static_cast<uint16_t>(first << 8 | static_cast<uint8_t>(text[1]));
  for (int32_t i = 0; i < static_cast<int32_t>(sizeof kJapaneseCodes / sizeof kJapaneseCodes[0]); ++i)
    if (text[1] != '\0' && text[2] == '\0' && kJapaneseCodes[i] == code) return getOutlineRowEntry(kJapaneseRow, i);
  return nullptr;
}

AllocNode* buildGlyph(AllocNode* container, const SongFont* font, const char* text) {
  if (!font || !text || text[0] == '\0') return nullptr;
  askedGlyphs().emplace_back(text);
  const OutlineGeometry* glyph = libraryGlyph(text);
  if (!glyph) return nullptr;
  AllocNode* node =
      newOutlineGeometry(container, glyph->pointCount, glyph->lineCount, glyph->curveCount, glyph->advance);
  OutlineGeometry* copy = outlineOf(node);
  if (!copy) return nullptr;
  copy->pointCount = glyph->pointCount;
  auto copyArray = [](auto* to, const auto* from, int32_t count) {
    if (count > 0) std::memcpy(to, from, sizeof(*from) * static_cast<size_t>(count));
  };
  copyArray(copy->points, glyph->points, glyph->pointCount);
  copyArray(copy->lines, glyph->lines, glyph->lineCount);
  copyArray(copy->curves, glyph->curves, glyph->curveCount);
  return node;
}

AllocNode* buildBoxGlyph(AllocNode* container, const SongFont* font, const char* text) {
  if (!font || !text || text[0] == '\0') return nullptr;
  askedGlyphs().emplace_back(text);
  if (text[0] == '?') return nullptr;
  return newOutlineGeometry(container, 0, 0, 0, text[0] == 'W' ? 2.0f : 1.0f);
}

char gFontToken;

constexpr HostServices kTestGlyphHost = {
    [](AllocNode*, const char*) { return reinterpret_cast<SongFont*>(&gFontToken); },
    [](SongFont*) {},
    buildGlyph,
    [](uint8_t, uint8_t, uint8_t) {},
    [](int32_t, const char*, int32_t) {},
};

constexpr HostServices kBoxGlyphHost = {
    kTestGlyphHost.createSongFont,     kTestGlyphHost.destroySongFont, buildBoxGlyph,
    kTestGlyphHost.setDebugTextColour, kTestGlyphHost.drawDebugLine,
};

}  // namespace

const HostServices* testGlyphHost() { return &kTestGlyphHost; }

const HostServices* boxGlyphHost() { return &kBoxGlyphHost; }

SongFont* testSongFont() { return reinterpret_cast<SongFont*>(&gFontToken); }

std::vector<std::string>& askedGlyphs() {
  static std::vector<std::string> asked;
  return asked;
}

void setTestSong(EngineContext* context, const char* name, const char* artist, const char* album) {
  context->songFont = testSongFont();
  context->songName = name;
  context->songArtist = artist;
  context->songAlbum = album;
  context->streamTitle = "";
}

}  // namespace mb::test
