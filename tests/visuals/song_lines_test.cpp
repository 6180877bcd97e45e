// The song's glyphs and lines: a character's outline from the song font, a text line of glyphs,
// and which texts make the three song lines.
#include "visuals/common/song_lines.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/alloc_tree.h"
#include "engine/context.h"
#include "render/outline.h"
#include "render/scene.h"
#include "tests/visuals/test_glyph_source.h"

namespace mb::test {
namespace {

TEST(SongLines, TheTitleIsTheStreamTitleWhenThereIsOne) {
  struct Case {
    const char* streamTitle;
    const char* title;
    const char* subtitle;
  };
  const Case cases[] = {
      {nullptr, "Track", "Artist"},
      {"", "Track", "Artist"},
      {"Radio", "Radio", "Track"},
  };
  for (const Case& c : cases) {
    EngineContext context{};
    context.songName = "Track";
    context.songArtist = "Artist";
    context.songAlbum = "Album";
    context.streamTitle = c.streamTitle;
    EXPECT_STREQ(chooseSongTitle(&context), c.title);
    EXPECT_STREQ(chooseSongSubtitle(&context), c.subtitle);
    EXPECT_STREQ(getSongAlbum(&context), "Album");
  }
  EngineContext none{};  // nothing stored yet: the lines are null
  EXPECT_EQ(chooseSongTitle(&none), nullptr);
  EXPECT_EQ(chooseSongSubtitle(&none), nullptr);
  EXPECT_EQ(getSongAlbum(&none), nullptr);
}

class TextLineTest : public ::testing::Test {
 protected:
  void TearDown() override { allocNodeFree(container_); }
  AllocNode* container_ = allocNodeCreate();
  EngineContext context_{};
  MaterialList* materials_ = newMaterialList(container_, 1);
};

// One node per byte in text order, laid out by advance and centred on the group's origin.
TEST_F(TextLineTest, ALineHoldsOneGlyphPerByteCentred) {
  TestGlyphSource font(boxGlyphHost());
  context_.songFont = testSongFont();
  SceneNode* line = buildTextLine(container_, &context_, "aW?b", materials_);
  ASSERT_NE(line, nullptr);
  const float x[] = {0.0f, 1.0f, 0.0f, 3.0f};  // the '?' has no outline: no room, no place
  const SceneNode* node = line->firstChild;
  for (int32_t i = 0; i < 4; ++i, node = node->next) {
    ASSERT_NE(node, nullptr) << i;
    EXPECT_EQ(node->x, x[i]) << i;
    EXPECT_EQ(node->shape->shapeFlags, static_cast<uint32_t>(kShapeFilledOutline));
    EXPECT_EQ(node->shape->materials, materials_);
    EXPECT_EQ(node->shape->geometry == nullptr, i == 2) << i;
  }
  EXPECT_EQ(node, nullptr);
  EXPECT_EQ(line->x, -2.0f);
}

TEST_F(TextLineTest, WithoutGlyphsOrTextThereIsNothingToCentre) {
  TestGlyphSource font(boxGlyphHost());
  SceneNode* line = buildTextLine(container_, &context_, "ab", materials_);  // no song font
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->firstChild->shape->geometry, nullptr);
  EXPECT_EQ(line->firstChild->next->shape->geometry, nullptr);
  EXPECT_EQ(line->x, 0.0f);
  EXPECT_EQ(buildTextLine(container_, &context_, "", materials_), nullptr);
  EXPECT_EQ(buildTextLine(container_, &context_, nullptr, materials_), nullptr);
}

// The outline is built in the container it is asked for, and goes with it.
TEST_F(TextLineTest, AGlyphComesFromTheSongFontInTheGivenContainer) {
  TestGlyphSource font;
  context_.songFont = testSongFont();
  AllocNode* song = allocNodeCreate();
  OutlineGeometry* glyph = getSongFontGlyph(&context_, song, "A");
  ASSERT_NE(glyph, nullptr);
  EXPECT_GT(glyph->pointCount, 0);
  EXPECT_EQ(outlineOf(song->container.firstChild), glyph);
  EXPECT_NE(getSongFontGlyph(&context_, song, "\x83\x49"), nullptr);  // a double-byte character
  EXPECT_EQ(getSongFontGlyph(&context_, song, "\x7F"), nullptr);
  context_.songFont = nullptr;
  EXPECT_EQ(getSongFontGlyph(&context_, song, "A"), nullptr);
  allocNodeFree(song);
}

}  // namespace
}  // namespace mb::test
