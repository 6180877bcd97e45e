#include "host/song_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/alloc_tree.h"
#include "host/frame_buffer.h"
#include "render/outline.h"
#include "tests/host/host_fakes.h"
#include "tests/host/native_glyph_builder.h"
#include "tests/host/outline_text.h"
#include "tests/test_support.h"

namespace mb {
namespace {

using test::NativeGlyphBuilder;

// A scripted font system: one device context, fonts as numbered handles, canned glyph buffers
// per character code, and a record of the calls.
struct ScriptedFonts {
  std::vector<std::string> trueTypeFaces;  // faces createTrueTypeFont knows
  std::map<uint32_t, std::vector<uint8_t>> glyphs;
  std::map<uint32_t, int16_t> advances;
  uint32_t failingCode = 0xFFFFFFFFu;  // the glyph call fails for this code
  bool failSecondCall = false;         // the filling call fails

  std::vector<std::string> calls;
  std::vector<uint32_t> codes;
  intptr_t selected = 100;  // what the device context holds before any song font
  intptr_t nextFont = 1;
  int liveFonts = 0;
};
ScriptedFonts* gScript = nullptr;

std::string hexBytes(const char* text) {
  std::string s;
  char buf[4];
  for (const char* p = text; *p; ++p) {
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(*p));
    s += buf;
  }
  return s;
}

const FontServices kScripted = {
    [](DrawContext, int32_t points) { return -(points * 4 / 3); },
    [](DrawContext, const char* face, int32_t height) -> PlatformFont {
      gScript->calls.push_back("truetype " + hexBytes(face) + " " + std::to_string(height));
      for (const std::string& known : gScript->trueTypeFaces) {
        if (known == face) {
          ++gScript->liveFonts;
          return reinterpret_cast<PlatformFont>(gScript->nextFont++);
        }
      }
      return nullptr;
    },
    [](int32_t height, uint8_t charset, const char* face) -> PlatformFont {
      gScript->calls.push_back("create " + hexBytes(face) + " " + std::to_string(height) + " " +
                               std::to_string(charset));
      ++gScript->liveFonts;
      return reinterpret_cast<PlatformFont>(gScript->nextFont++);
    },
    [](DrawContext dc, PlatformFont font) -> PlatformFont {
      EXPECT_EQ(dc, fontDC());
      gScript->calls.push_back("select " + std::to_string(reinterpret_cast<intptr_t>(font)));
      intptr_t previous = gScript->selected;
      gScript->selected = reinterpret_cast<intptr_t>(font);
      return reinterpret_cast<PlatformFont>(previous);
    },
    [](PlatformFont font) {
      gScript->calls.push_back("delete " + std::to_string(reinterpret_cast<intptr_t>(font)));
      --gScript->liveFonts;
    },
    [](DrawContext, uint32_t code, GlyphMetrics* metrics, uint32_t size, void* buffer,
       const GlyphTransform* transform) -> uint32_t {
      EXPECT_EQ(transform->m11, 0x10000);
      EXPECT_EQ(transform->m12, 0);
      EXPECT_EQ(transform->m21, 0);
      EXPECT_EQ(transform->m22, 0x10000);
      if (size == 0) gScript->codes.push_back(code);
      auto glyph = gScript->glyphs.find(code);
      if (code == gScript->failingCode || glyph == gScript->glyphs.end()) return kGlyphOutlineError;
      if (size != 0 && gScript->failSecondCall) return kGlyphOutlineError;
      metrics->cellIncX = gScript->advances.count(code) ? gScript->advances[code] : 32;
      metrics->cellIncY = 0;
      if (size == 0) return static_cast<uint32_t>(glyph->second.size());
      if (size < glyph->second.size()) return kGlyphOutlineError;
      std::memcpy(buffer, glyph->second.data(), glyph->second.size());
      return static_cast<uint32_t>(glyph->second.size());
    },
};

// A dot square as a clockwise (y up) or a counter-clockwise font draws it.
std::vector<uint8_t> dot(bool clockwise) {
  NativeGlyphBuilder b;
  b.contour({0, 0});
  if (clockwise) {
    b.line({{0, 0.25}, {0.25, 0.25}, {0.25, 0}});
  } else {
    b.line({{0.25, 0}, {0.25, 0.25}, {0, 0.25}});
  }
  return b.bytes();
}

// A triangle with one curved side: start (0,0), line to (0,1), spline (1,1) (1,0).
std::vector<uint8_t> curvedTriangle() {
  NativeGlyphBuilder b;
  return b.contour({0, 0}).line({{0, 1}}).spline({{1, 1}, {1, 0}}).bytes();
}

class SongFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gScript = &script_;
    setFontServices(&kScripted);
    char window = 0;
    ASSERT_TRUE(createFrameBuffer(&window, DrawRect{0, 0, 4, 4}));
    ASSERT_NE(fontDC(), nullptr);
    root_ = allocNodeCreate();
    script_.glyphs['.'] = dot(true);
    script_.glyphs['A'] = curvedTriangle();
  }
  void TearDown() override {
    allocNodeFree(root_);
    releaseFrameBuffer();
    setFontServices(nullptr);
    gScript = nullptr;
    EXPECT_EQ(blocks_.live(), 0);
    EXPECT_EQ(script_.liveFonts, 0);
  }
  std::string glyph(const SongFont* font, const char* text) {
    return test::outlineText(outlineOf(buildGlyphOutline(root_, font, text)));
  }
  test::FakePlatform platform_;
  test::CountingAllocator blocks_;
  ScriptedFonts script_;
  AllocNode* root_ = nullptr;
};

TEST_F(SongFontTest, DefaultFaceFallsBackToTheShiftJisGothic) {
  SongFont* font = createSongFont(root_, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->faceNameLength, 15);
  EXPECT_EQ(hexBytes(font->faceName), "826C827220826F835383568362834E");
  // No TrueType font of the default face here: the fallback face is made in the Shift-JIS set at
  // the 48-point height, and selected.
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"truetype 826C827220826F835383568362834E -64",
                                                     "create 826C82722083538356836283"
                                                     "4E -64 128",
                                                     "select 1"}));
  EXPECT_EQ(font->font, reinterpret_cast<PlatformFont>(1));
  // The probe asked for "." only, and its outline is freed again.
  EXPECT_EQ(script_.codes, std::vector<uint32_t>{'.'});
  EXPECT_EQ(font->keepDirection, 1);
  EXPECT_EQ(root_->container.firstChild, nullptr);

  script_.calls.clear();
  destroySongFont(font);
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"select 100", "delete 1"}));
}

TEST_F(SongFontTest, InstalledTrueTypeFaceIsUsedWithoutFallback) {
  script_.trueTypeFaces = {"Gothic Sans"};
  SongFont* font = createSongFont(root_, "Gothic Sans");
  ASSERT_NE(font, nullptr);
  EXPECT_STREQ(font->faceName, "Gothic Sans");
  EXPECT_EQ(font->faceNameLength, 11);
  EXPECT_EQ(script_.calls, (std::vector<std::string>{"truetype " + hexBytes("Gothic Sans") + " -64", "select 1"}));
  destroySongFont(font);
}

// The directed edges of an outline by their coordinates, sorted: equal for equal shapes whatever
// the order of points and edges.
std::vector<std::string> edgeSet(const OutlineGeometry* o) {
  auto at = [o](int32_t i) {
    std::ostringstream s;
    s << "(" << o->points[i].x << "," << o->points[i].y << ")";
    return s.str();
  };
  std::vector<std::string> edges;
  for (int32_t i = 0; i < o->lineCount; ++i)
    edges.push_back(at(o->lines[i].startPoint) + "-" + at(o->lines[i].endPoint));
  for (int32_t i = 0; i < o->curveCount; ++i) {
    const OutlineCurve& c = o->curves[i];
    edges.push_back(at(c.startPoint) + "~" + at(c.controlPoint) + ">" + at(c.endPoint));
  }
  std::sort(edges.begin(), edges.end());
  return edges;
}

TEST_F(SongFontTest, DirectionProbeKeepsClockwiseFontsAndReversesCounterClockwiseOnes) {
  // The clockwise font's triangle: (0,0) up to (0,1), a curve over (1,1) to (1,0), back to (0,0).
  SongFont* font = createSongFont(root_, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->keepDirection, 1);
  const OutlineGeometry* kept = outlineOf(buildGlyphOutline(root_, font, "A"));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(test::outlineText(kept), "cap 4 | P (0,0) (0,1) (1,1) (1,0) | L 0-1 3-0 | C 1~2>3 | adv 0.5");
  destroySongFont(font);

  // A counter-clockwise font draws the same triangle the other way round, from (1,0).
  script_.glyphs['.'] = dot(false);
  NativeGlyphBuilder b;
  script_.glyphs['A'] = b.contour({1, 0}).spline({{1, 1}, {0, 1}}).line({{0, 0}}).bytes();
  font = createSongFont(root_, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->keepDirection, 0);
  const OutlineGeometry* reversed = outlineOf(buildGlyphOutline(root_, font, "A"));
  ASSERT_NE(reversed, nullptr);
  // Points in the font's order; every line and curve runs backwards.
  EXPECT_EQ(test::outlineText(reversed), "cap 4 | P (1,0) (1,1) (0,1) (0,0) | L 3-2 0-3 | C 2~1>0 | adv 0.5");
  EXPECT_EQ(edgeSet(reversed), edgeSet(kept));
  destroySongFont(font);
}

TEST_F(SongFontTest, SpaceGivesAnEmptyOutlineWithItsAdvance) {
  script_.glyphs[' '] = {};
  script_.advances[' '] = 21;
  SongFont* font = createSongFont(root_, nullptr);
  ASSERT_NE(font, nullptr);
  int before = blocks_.allocations();
  EXPECT_EQ(glyph(font, " "), "cap 0 | P | L | C | adv 0.328125");
  EXPECT_EQ(blocks_.allocations() - before, 2);  // the outline's node and block; no glyph buffer
  destroySongFont(font);
}

TEST_F(SongFontTest, CharacterCodesFromOneOrTwoBytes) {
  const struct {
    const char* text;
    uint32_t code;
  } cases[] = {
      {"A", 65},
      {"\x82\xA0", 0x82A0},  // Shift-JIS lead byte and trail byte
      {"\xE0\x40", 0xE040},  // lead bytes run up to 0x9F and from 0xE0
      {"\xFC\x4B", 0xFC4B},
      {"AB", 65},          // a single-byte character followed by another
      {"\xB1\x82", 0xB1},  // half-width katakana are single bytes
      {"\xA0\x41", 0xA0},
      // Both sides of each end of the two lead-byte ranges.
      {"\x80\x41", 0x80},
      {"\x81\x40", 0x8140},
      {"\x9F\x40", 0x9F40},
      {"\xDF\x41", 0xDF},
      {"\xFD\x41", 0xFD},
      {"\x82", 0x82},  // a lone lead byte
      {"\xFF", 0xFF},
  };
  SongFont* font = createSongFont(root_, nullptr);
  ASSERT_NE(font, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(hexBytes(c.text));
    EXPECT_EQ(glyphCharacterCode(c.text), c.code);
    script_.codes.clear();
    buildGlyphOutline(root_, font, c.text);
    EXPECT_EQ(script_.codes, std::vector<uint32_t>{c.code});
  }
  destroySongFont(font);
}

TEST_F(SongFontTest, FailuresGiveNoGlyph) {
  SongFont* font = createSongFont(root_, nullptr);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(buildGlyphOutline(root_, nullptr, "A"), nullptr);
  EXPECT_EQ(buildGlyphOutline(root_, font, "Z"), nullptr);  // the system has no outline

  script_.failSecondCall = true;
  EXPECT_EQ(buildGlyphOutline(root_, font, "A"), nullptr);
  script_.failSecondCall = false;

  // The glyph buffer cannot be allocated.
  blocks_.failAt(blocks_.allocations() + 1);
  EXPECT_EQ(buildGlyphOutline(root_, font, "A"), nullptr);
  blocks_.failAt(0);

  // A buffer the system fills with a contour running past its end.
  NativeGlyphBuilder b;
  script_.glyphs['B'] = b.contour({0, 0}).line({{0, 1}, {1, 0}}).contourSize(200).bytes();
  EXPECT_EQ(buildGlyphOutline(root_, font, "B"), nullptr);

  EXPECT_EQ(root_->container.firstChild, nullptr);
  EXPECT_NE(buildGlyphOutline(root_, font, "A"), nullptr);
  destroySongFont(font);
}

TEST_F(SongFontTest, WithoutDeviceContextThereIsNoFont) {
  SongFont* font = createSongFont(root_, nullptr);
  ASSERT_NE(font, nullptr);
  releaseFrameBuffer();
  EXPECT_EQ(createSongFont(root_, nullptr), nullptr);
  EXPECT_EQ(buildGlyphOutline(root_, font, "A"), nullptr);
  // The device context went first (as at 'hide'): the font is only deleted.
  script_.calls.clear();
  destroySongFont(font);
  EXPECT_EQ(script_.calls, std::vector<std::string>{"delete 1"});
  destroySongFont(nullptr);
}

TEST_F(SongFontTest, RecordAllocationFailureGivesNoFont) {
  blocks_.failAt(blocks_.allocations() + 1);
  EXPECT_EQ(createSongFont(root_, nullptr), nullptr);
  EXPECT_TRUE(script_.calls.empty());
}

TEST_F(SongFontTest, OverlongFaceNamesAreCutWithoutSplittingACharacter) {
  const struct {
    std::string face;
    int32_t length;
  } cases[] = {
      {std::string(300, 'a'), 255},
      {std::string(254, 'a') + "\x82\xA0" + "b", 254},  // the double-byte character would end at 256
      {std::string(253, 'a') + "\x82\xA0" + "b", 255},
      {"abc\x82", 3},  // a lead byte without its trail byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    SongFont* font = createSongFont(root_, c.face.c_str());
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->faceNameLength, c.length);
    EXPECT_EQ(std::string(font->faceName), c.face.substr(0, c.length));
    destroySongFont(font);
  }
}

}  // namespace
}  // namespace mb
