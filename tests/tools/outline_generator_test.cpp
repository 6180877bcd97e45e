// The outline-library generator's conversion and checks: hand-made outlines and contours, and
// glyphs of real fonts where the font is installed (skipped otherwise).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/outline_library/font_contours.h"

namespace mb {
namespace {

using test::Contour;
using test::ContourSegment;

constexpr char kDejaVuSans[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr char kVlGothic[] = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf";
#ifdef MB_CUBIC_FONT
constexpr char kCubicFont[] = MB_CUBIC_FONT;  // a Type 1 font
#else
constexpr char kCubicFont[] = "";
#endif

constexpr char kOn = FT_CURVE_TAG_ON;
constexpr char kOff = FT_CURVE_TAG_CONIC;
constexpr char kCubic = FT_CURVE_TAG_CUBIC;

struct RawOutline {
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> ends;  // index of each contour's last point

  FT_Outline outline() {
    FT_Outline o{};
    o.n_contours = static_cast<short>(ends.size());
    o.n_points = static_cast<short>(points.size());
    o.points = points.data();
    o.tags = tags.data();
    o.contours = ends.data();
    return o;
  }
};

std::string point(const OutlinePoint& p) {
  char text[40];
  std::snprintf(text, sizeof text, "%g,%g", p.x, p.y);
  return text;
}

// "L a>b" for a line, "C a~c>b" for a curve; contours in brackets.
std::string describe(const std::vector<Contour>& contours) {
  std::string s;
  for (const Contour& contour : contours) {
    s += "[";
    for (const ContourSegment& segment : contour) {
      if (s.back() != '[') s += " ";
      s += segment.curve ? "C " + point(segment.start) + "~" + point(segment.control) + ">" + point(segment.end)
                         : "L " + point(segment.start) + ">" + point(segment.end);
    }
    s += "]";
  }
  return s;
}

TEST(OutlineGeneratorTest, ConvertsTrueTypeContours) {
  struct Case {
    const char* what;
    RawOutline raw;
    const char* contours;
  };
  Case cases[] = {
      {"on-curve points are lines, closed back to the start",
       {{{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {kOn, kOn, kOn, kOn}, {3}},
       "[L 0,0>0,2 L 0,2>2,2 L 2,2>2,0 L 2,0>0,0]"},
      {"two off-curve points imply the on-curve point halfway, half units kept",
       {{{0, 0}, {0, 3}, {3, 3}, {3, 0}}, {kOn, kOff, kOff, kOn}, {3}},
       "[C 0,0~0,3>1.5,3 C 1.5,3~3,3>3,0 L 3,0>0,0]"},
      {"a contour that starts off-curve starts at its first on-curve point",
       {{{0, 2}, {2, 2}, {2, 0}, {0, 0}}, {kOff, kOn, kOn, kOn}, {3}},
       "[L 2,2>2,0 L 2,0>0,0 C 0,0~0,2>2,2]"},
      {"a contour of off-curve points only starts halfway between its last and first",
       {{{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {kOff, kOff, kOff, kOff}, {3}},
       "[C 1,0~0,0>0,1 C 0,1~0,2>1,2 C 1,2~2,2>2,1 C 2,1~2,0>1,0]"},
      {"contours of one and two points are dropped",
       {{{5, 5}, {0, 0}, {0, 2}, {2, 0}, {7, 7}, {8, 8}}, {kOn, kOn, kOn, kOn, kOn, kOn}, {0, 3, 5}},
       "[L 0,0>0,2 L 0,2>2,0 L 2,0>0,0]"},
      {"a repeated point gives no edge of zero length",
       {{{0, 0}, {0, 0}, {0, 2}, {2, 0}, {2, 0}}, {kOn, kOn, kOn, kOn, kOn}, {4}},
       "[L 0,0>0,2 L 0,2>2,0 L 2,0>0,0]"},
      {"a curve whose control point lies on an end is a line",
       {{{0, 0}, {0, 2}, {0, 2}, {2, 0}}, {kOn, kOff, kOn, kOn}, {3}},
       "[L 0,0>0,2 L 0,2>2,0 L 2,0>0,0]"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Contour> contours;
    std::string error;
    ASSERT_TRUE(outline_tool::contoursFromOutline(c.raw.outline(), 1, &contours, &error)) << error;
    EXPECT_EQ(describe(contours), c.contours);
  }

  // Coordinates are divided by the em size; a half unit survives in float.
  RawOutline raw{{{0, 0}, {0, 3}, {3, 3}, {3, 0}}, {kOn, kOff, kOff, kOn}, {3}};
  std::vector<Contour> contours;
  std::string error;
  ASSERT_TRUE(outline_tool::contoursFromOutline(raw.outline(), 2048, &contours, &error));
  EXPECT_EQ(contours[0][0].end.x, 1.5f / 2048.0f);
  EXPECT_EQ(contours[0][1].control.y, 3.0f / 2048.0f);
}

TEST(OutlineGeneratorTest, RefusesCubicOutlines) {
  RawOutline raw{{{0, 0}, {0, 2}, {2, 2}, {2, 0}}, {kOn, kCubic, kCubic, kOn}, {3}};
  std::vector<Contour> contours;
  std::string error;
  EXPECT_FALSE(outline_tool::contoursFromOutline(raw.outline(), 1, &contours, &error));
  EXPECT_NE(error.find("cubic"), std::string::npos) << error;
}

Contour polygon(std::initializer_list<OutlinePoint> points) {
  Contour contour;
  const std::vector<OutlinePoint> p(points);
  for (size_t i = 0; i < p.size(); ++i) contour.push_back({p[i], p[i], p[(i + 1) % p.size()], false});
  return contour;
}

Contour reversed(const Contour& contour) {
  Contour back;
  for (auto s = contour.rbegin(); s != contour.rend(); ++s) back.push_back({s->end, s->control, s->start, s->curve});
  return back;
}

TEST(OutlineGeneratorTest, ChecksDirectionsAndCrossings) {
  // Clockwise with y up: up the left side, along the top, down the right side.
  const Contour outer = polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
  const Contour hole = reversed(polygon({{2, 2}, {2, 8}, {8, 8}, {8, 2}}));
  const Contour island = polygon({{4, 4}, {4, 6}, {6, 6}, {6, 4}});
  const Contour apart = polygon({{20, 0}, {20, 5}, {25, 5}, {25, 0}});
  const Contour overlapping = polygon({{5, 5}, {5, 15}, {15, 15}, {15, 5}});
  // A counter-clockwise contour whose corners (10, 3) and (10, 7) lie on the outer square's right
  // side: it crosses that side only at its own corners, so no two edges cross properly.
  const Contour throughCorners = reversed(polygon({{7, 5}, {10, 7}, {13, 5}, {10, 3}}));
  struct Case {
    const char* what;
    std::vector<Contour> contours;
    const char* problem;  // "" for none
  };
  const Case cases[] = {
      {"an outer boundary, clockwise", {outer}, ""},
      {"two separate outer boundaries", {outer, apart}, ""},
      {"a counter-clockwise hole in it", {outer, hole}, ""},
      {"a clockwise island in the hole", {outer, hole, island}, ""},
      {"an outer boundary running counter-clockwise", {reversed(outer)}, "an outer boundary must run clockwise"},
      {"a hole running clockwise", {outer, reversed(hole)}, "a hole must run counter-clockwise"},
      {"an island running counter-clockwise", {outer, hole, reversed(island)}, "contour 2 runs counter-clockwise"},
      {"two contours crossing", {outer, overlapping}, "contours 0 and 1 cross"},
      {"a contour crossing itself", {polygon({{0, 0}, {0, 10}, {10, 2}, {10, 10}})}, "contour 0 crosses itself"},
      {"the same contour twice", {outer, outer}, "winding number -2"},
      {"a contour crossing another at its corners", {outer, throughCorners}, "winding number 1"},
      {"a contour without area", {polygon({{0, 0}, {0, 10}})}, "contour 0 encloses no area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string problem = test::contourProblems(c.contours);
    if (*c.problem == '\0')
      EXPECT_EQ(problem, "");
    else
      EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library_), 0); }
  void TearDown() override { FT_Done_FreeType(library_); }

  // The font, or null when it is not installed.
  FT_Face open(const char* path) {
    if (FILE* file = std::fopen(path, "rb")) {
      std::fclose(file);
    } else {
      return nullptr;
    }
    std::string error;
    FT_Face face = outline_tool::openTrueTypeFont(library_, path, &error);
    EXPECT_NE(face, nullptr) << error;
    return face;
  }

  FT_Library library_ = nullptr;
};

TEST_F(FontTest, ARealGlyphHasAnOuterBoundaryAndAHole) {
  FT_Face face = open(kDejaVuSans);
  if (!face) GTEST_SKIP() << kDejaVuSans << " is not installed";
  outline_tool::FontGlyph glyph;
  std::string error;
  ASSERT_TRUE(outline_tool::loadFontGlyph(face, 'o', &glyph, &error)) << error;
  ASSERT_EQ(glyph.contours.size(), 2u);
  EXPECT_EQ(glyph.advance, static_cast<float>(face->glyph->metrics.horiAdvance) / 2048.0f);
  // Its implied on-curve points include half font units, which an integer walk would round.
  bool halfUnit = false;
  for (const Contour& contour : glyph.contours) {
    for (const ContourSegment& s : contour) {
      const float units = s.end.x * 2048.0f;
      halfUnit |= units != std::floor(units);
    }
  }
  EXPECT_TRUE(halfUnit);
  EXPECT_EQ(test::contourProblems(glyph.contours), "");
  EXPECT_NE(test::contourProblems({glyph.contours[0], reversed(glyph.contours[1])}), "");
  EXPECT_NE(test::contourProblems({reversed(glyph.contours[0]), glyph.contours[1]}), "");
}

TEST_F(FontTest, RefusesGlyphsWhoseContoursCrossOrRunTheWrongWay) {
  struct Case {
    const char* font;
    uint32_t fine;     // a glyph the library could take
    uint32_t refused;  // and one it could not
    const char* problem;
  };
  const Case cases[] = {
      // The cedilla of Ç, a composite glyph's second contour, overlaps the C.
      {kDejaVuSans, 'C', 0xC7, "U+00C7 of DejaVu Sans Book: contours 0 and 1 cross"},
      // The reversed high comma's only contour runs counter-clockwise.
      {kVlGothic, 0x2019, 0x201B, "U+201B of VL Gothic regular: contour 0 runs counter-clockwise inside 0 other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.font);
    FT_Face face = open(c.font);
    if (!face) GTEST_SKIP() << c.font << " is not installed";
    outline_tool::FontGlyph glyph;
    std::string error;
    EXPECT_TRUE(outline_tool::loadFontGlyph(face, c.fine, &glyph, &error)) << error;
    EXPECT_FALSE(outline_tool::loadFontGlyph(face, c.refused, &glyph, &error));
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
  }
}

TEST_F(FontTest, RefusesAFontWithCubicOutlines) {
  if (*kCubicFont == '\0') GTEST_SKIP() << "no Type 1 font installed";
  std::string error;
  EXPECT_EQ(outline_tool::openTrueTypeFont(library_, kCubicFont, &error), nullptr);
  EXPECT_NE(error.find("is a Type 1 font, not TrueType"), std::string::npos) << error;

  // Its outlines themselves are refused too, should a face get past the format test.
  FT_Face face = nullptr;
  ASSERT_EQ(FT_New_Face(library_, kCubicFont, 0, &face), 0);
  ASSERT_EQ(FT_Load_Char(face, 0x20AC, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);  // €
  ASSERT_GT(face->glyph->outline.n_points, 0);
  std::vector<Contour> contours;
  EXPECT_FALSE(outline_tool::contoursFromOutline(face->glyph->outline, face->units_per_EM, &contours, &error));
  EXPECT_NE(error.find("cubic"), std::string::npos) << error;
}

}  // namespace
}  // namespace mb
