// The song font through the engine: made at init, made again when the face setting changes,
// destroyed with the context.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/preferences.h"
#include "host/frame_buffer.h"
#include "host/song_font.h"
#include "render/outline.h"
#include "tests/engine/engine_fixture.h"

namespace mb::test {
namespace {

// The platform's fonts, counted.
int gLiveFonts = 0;
std::vector<std::string> gFaces;

PlatformFont counted(PlatformFont font) {
  if (font) ++gLiveFonts;
  return font;
}

const FontServices kCountedFonts = {
    [](DrawContext dc, int32_t points) { return nativeFontServices().fontHeight(dc, points); },
    [](DrawContext dc, const char* face, int32_t height) {
      gFaces.push_back(face);
      return counted(nativeFontServices().createTrueTypeFont(dc, face, height));
    },
    [](int32_t height, uint8_t charset, const char* face) {
      return counted(nativeFontServices().createFont(height, charset, face));
    },
    [](DrawContext dc, PlatformFont font) { return nativeFontServices().selectFont(dc, font); },
    [](PlatformFont font) {
      --gLiveFonts;
      nativeFontServices().deleteFont(font);
    },
    [](DrawContext dc, uint32_t code, GlyphMetrics* metrics, uint32_t size, void* buffer,
       const GlyphTransform* transform) {
      return nativeFontServices().glyphOutline(dc, code, metrics, size, buffer, transform);
    },
};

class SongFontWiringTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    gLiveFonts = 0;
    gFaces.clear();
    setFontServices(&kCountedFonts);
    ASSERT_TRUE(createFrameBuffer(nullptr, DrawRect{0, 0, 4, 4}));
  }
  void TearDown() override {
    EngineTest::TearDown();
    releaseFrameBuffer();
    setFontServices(nullptr);
    EXPECT_EQ(gLiveFonts, 0);
  }
};

TEST_F(SongFontWiringTest, InitMakesTheFontOfTheStoredFaceAndFreeDestroysIt) {
  ASSERT_TRUE(init());
  const SongFont* font = ctx()->songFont;
  ASSERT_NE(font, nullptr);
  EXPECT_NE(font->font, nullptr);
  // The default face first, then the edition's stored face (the same default here).
  EXPECT_EQ(gFaces, (std::vector<std::string>{kDefaultSongFace, getSongFontName(ctx())}));
  EXPECT_STREQ(font->faceName, getSongFontName(ctx()));
  EXPECT_EQ(gLiveFonts, 1);
  EXPECT_NE(outlineOf(buildGlyphOutline(ctx()->allocRoot, font, "A")), nullptr);

  engineFree(ctx());
  EXPECT_EQ(gLiveFonts, 0);
  EXPECT_EQ(ctx()->songFont, nullptr);
}

TEST_F(SongFontWiringTest, FaceSettingMakesTheFontAgain) {
  ASSERT_TRUE(init());
  setSongFontName(ctx(), "VL Gothic");
  ASSERT_NE(ctx()->songFont, nullptr);
  EXPECT_STREQ(ctx()->songFont->faceName, "VL Gothic");
  EXPECT_EQ(gFaces.back(), "VL Gothic");
  EXPECT_EQ(gLiveFonts, 1);
  const OutlineGeometry* a = outlineOf(buildGlyphOutline(ctx()->allocRoot, ctx()->songFont, "A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->advance, 0.5f);
}

TEST_F(SongFontWiringTest, WithoutFontContextTheEngineRunsWithoutFont) {
  releaseFrameBuffer();
  ASSERT_TRUE(init());
  EXPECT_EQ(ctx()->songFont, nullptr);
  EXPECT_TRUE(gFaces.empty());
  setSongFontName(ctx(), "VL Gothic");
  EXPECT_EQ(ctx()->songFont, nullptr);
}

}  // namespace
}  // namespace mb::test
