// The song font on the system's own font machinery: FreeType and fontconfig natively, GDI under
// wine. Both must give the same outlines for the same face.
#include <gtest/gtest.h>

#include <string>

#include "base/alloc_tree.h"
#include "host/frame_buffer.h"
#include "host/song_font.h"
#include "render/outline.h"
#include "tests/host/outline_text.h"
#include "tests/test_support.h"

namespace mb {
namespace {

// The Japanese Gothic face of the Debian font package the tests install (fonts-vlgothic), and its
// name in the platform's enumeration.
constexpr const char* kGothicFace = "VL Gothic";

class SystemFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame buffer makes the font device context: a GDI memory context under wine.
    ASSERT_TRUE(createFrameBuffer(nullptr, DrawRect{0, 0, 4, 4}));
    ASSERT_NE(fontDC(), nullptr);
    root_ = allocNodeCreate();
  }
  void TearDown() override {
    allocNodeFree(root_);
    releaseFrameBuffer();
    EXPECT_EQ(blocks_.live(), 0);
  }
  const OutlineGeometry* glyph(const SongFont* font, const char* text) {
    return outlineOf(buildGlyphOutline(root_, font, text));
  }
  test::CountingAllocator blocks_;
  AllocNode* root_ = nullptr;
};

std::string counts(const OutlineGeometry* o) {
  if (!o) return "none";
  return "points " + std::to_string(o->pointCount) + " lines " + std::to_string(o->lineCount) + " curves " +
         std::to_string(o->curveCount) + " advance " + std::to_string(o->advance);
}

float topOf(const OutlineGeometry* o) {
  float top = -1e9f;
  for (int32_t i = 0; i < o->pointCount; ++i) top = o->points[i].y > top ? o->points[i].y : top;
  return top;
}

// The counts are those of the face's glyphs at 48 points on a 96-dpi screen (64 pixels, one
// outline unit, to the em). Under wine the same face comes through GDI; it places points a
// fraction of a pixel differently, but takes the same segments.
TEST_F(SystemFontTest, GothicFaceGivesTheSameOutlinesOnEveryPlatform) {
  // Both platforms list the face as an installed TrueType font (wine finds it through fontconfig).
  PlatformFont listed = fontServices().createTrueTypeFont(fontDC(), kGothicFace, -64);
  ASSERT_NE(listed, nullptr);
  fontServices().deleteFont(listed);

  SongFont* named = createSongFont(root_, kGothicFace);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->keepDirection, 1);  // TrueType outlines run clockwise
  const struct {
    const char* text;
    const char* counts;
  } cases[] = {
      {"A", "points 12 lines 12 curves 0 advance 0.500000"},
      {".", "points 4 lines 4 curves 0 advance 0.500000"},
      {" ", "points 0 lines 0 curves 0 advance 0.500000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(counts(glyph(named, c.text)), c.counts);
  }
  const OutlineGeometry* a = glyph(named, "A");
  ASSERT_NE(a, nullptr);
  EXPECT_NEAR(topOf(a), 0.74f, 0.005f);  // the capital's height in em
  destroySongFont(named);

  // A face nobody has: the Shift-JIS fallback, which both platforms map to the Gothic face.
  SongFont* fallback = createSongFont(root_, "No Such Face");
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(counts(glyph(fallback, "\x82\xA0")), "points 58 lines 14 curves 22 advance 1.000000");
  EXPECT_EQ(counts(glyph(fallback, "A")), "points 12 lines 12 curves 0 advance 0.500000");
  destroySongFont(fallback);
}

}  // namespace
}  // namespace mb
