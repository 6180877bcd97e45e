#include "render/outline_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/outline_library/outline_contours.h"

namespace mb {
namespace {

// The texts of rows 3 to 33 as they are shown.
const char* const kTexts[] = {
    "現在の設定",
    "オプションの変更（順次選択）",
    "Z,X",
    "A,S",
    "C,V",
    "D,F",
    "E,R",
    "オプションの変更（番号指定）",
    "T**",
    "P**",
    "I**",
    "B**",
    "L**",
    "**はオプション番号（二桁）",
    "例）T01（カラーオプション01を指定）",
    "O",
    "M",
    "G",
    "テーマカラー",
    "画面効果",
    "曲情報の表示形式",
    "背景",
    "視点",
    "テーマカラー",
    "画面効果",
    "曲情報の表示形式",
    "背景",
    "視点",
    "現在の設定",
    "曲情報",
    "ロゴ",
};

std::vector<uint32_t> codesOf(const char* text) {
  std::vector<uint32_t> codes;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    int extra = *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
    uint32_t code = *p++ & (0x7F >> extra);
    while (extra-- > 0) code = (code << 6) | (*p++ & 0x3F);
    codes.push_back(code);
  }
  return codes;
}

std::vector<const OutlineGeometry*> row(int32_t r) {
  std::vector<const OutlineGeometry*> entries;
  for (int32_t i = 0; i < getOutlineRowCount(r); ++i) entries.push_back(getOutlineRowEntry(r, i));
  return entries;
}

// Every distinct record of every row.
std::set<const OutlineGeometry*> allRecords() {
  std::set<const OutlineGeometry*> records;
  for (int32_t r = 0; r < kOutlineRowCount; ++r)
    for (const OutlineGeometry* g : row(r))
      if (g) records.insert(g);
  return records;
}

TEST(OutlineLibraryTest, RowsHaveTheirCounts) {
  const int32_t counts[kOutlineRowCount] = {129, 26, 10, 5, 14, 3, 3, 3, 3, 3, 14, 3, 3, 3, 3, 3, 14,
                                            20,  1,  1,  1, 6,  4, 8, 2, 2, 6, 4,  8, 2, 2, 5, 3, 2};
  for (int32_t r = 0; r < kOutlineRowCount; ++r) EXPECT_EQ(getOutlineRowCount(r), counts[r]) << "row " << r;
  EXPECT_EQ(getOutlineRowCount(-1), 0);
  EXPECT_EQ(getOutlineRowCount(kOutlineRowCount), 0);
  EXPECT_EQ(getOutlineRowEntry(0, 129), nullptr);
  EXPECT_EQ(getOutlineRowEntry(0, -1), nullptr);
  EXPECT_EQ(getOutlineRowEntry(34, 0), nullptr);
}

TEST(OutlineLibraryTest, RowZeroIsAFontByCharacterCode) {
  for (int32_t code = 0; code < 32; ++code) EXPECT_EQ(getOutlineRowEntry(0, code), nullptr) << code;
  for (int32_t code : {32, 127}) {
    const OutlineGeometry* empty = getOutlineRowEntry(0, code);
    ASSERT_NE(empty, nullptr) << code;
    EXPECT_EQ(empty->pointCount, 0);
    EXPECT_EQ(empty->lineCount + empty->curveCount, 0);
    EXPECT_EQ(empty->advance, 0.333f);
  }
  std::set<const OutlineGeometry*> glyphs;
  for (int32_t code = 33; code <= 128; ++code) {
    const OutlineGeometry* g = getOutlineRowEntry(0, code);
    if (code == 127) continue;
    ASSERT_NE(g, nullptr) << code;
    EXPECT_GT(g->pointCount, 0) << code;
    glyphs.insert(g);
  }
  EXPECT_EQ(glyphs.size(), 95u);  // 94 printable characters and the backslash, all different

  // The yen sign (92) has a horizontal bar the backslash (128) lacks; both lean on one diagonal.
  const OutlineGeometry* yen = getOutlineRowEntry(0, 92);
  const OutlineGeometry* backslash = getOutlineRowEntry(0, 128);
  EXPECT_GT(yen->pointCount, backslash->pointCount);
  EXPECT_EQ(backslash->pointCount, 4);
  EXPECT_EQ(backslash->curveCount, 0);
}

TEST(OutlineLibraryTest, TextRowsShareOneRecordPerCharacter) {
  std::map<uint32_t, const OutlineGeometry*> byCode;
  std::map<const OutlineGeometry*, uint32_t> codeOf;
  for (int32_t r = 3; r < kOutlineRowCount; ++r) {
    const std::vector<uint32_t> codes = codesOf(kTexts[r - 3]);
    ASSERT_EQ(getOutlineRowCount(r), static_cast<int32_t>(codes.size())) << "row " << r;
    for (size_t i = 0; i < codes.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "row " << r << " entry " << i);
      const OutlineGeometry* g = getOutlineRowEntry(r, static_cast<int32_t>(i));
      ASSERT_NE(g, nullptr);
      if (codes[i] < 128)
        EXPECT_EQ(g, getOutlineRowEntry(0, static_cast<int32_t>(codes[i])));
      else
        EXPECT_EQ(g->advance, 1.0f);  // full width
      const auto [known, added] = byCode.emplace(codes[i], g);
      EXPECT_EQ(known->second, g);  // a character that recurs is the same record
      const auto [owner, first] = codeOf.emplace(g, codes[i]);
      EXPECT_EQ(owner->second, codes[i]);  // and different characters are different records
    }
  }
  size_t japanese = 0;
  for (const auto& [code, g] : byCode) japanese += code >= 128 ? 1 : 0;
  EXPECT_EQ(japanese, 48u);

  // The cases users name: rows 26-30 are rows 21-25 record for record, row 31 is row 3, and の is
  // one record in rows 3, 4, 10, 23, 28 and 31.
  for (int32_t r = 21; r <= 25; ++r) EXPECT_EQ(row(r + 5), row(r)) << "row " << r + 5;
  EXPECT_EQ(row(31), row(3));
  EXPECT_EQ(getOutlineRowEntry(3, 2), getOutlineRowEntry(4, 5));
  for (auto [r, i] : {std::pair{10, 5}, {23, 3}, {28, 3}, {31, 2}})
    EXPECT_EQ(getOutlineRowEntry(r, i), getOutlineRowEntry(3, 2)) << "row " << r;
}

TEST(OutlineLibraryTest, ItalicAlphabetAndLogotype) {
  std::set<const OutlineGeometry*> italic;
  for (const OutlineGeometry* g : row(1)) {
    ASSERT_NE(g, nullptr);
    italic.insert(g);
  }
  EXPECT_EQ(italic.size(), 26u);
  for (int32_t i = 0; i < 26; ++i) EXPECT_NE(getOutlineRowEntry(1, i), getOutlineRowEntry(0, 'a' + i));
  // The italic l leans: the points of its top lie to the right of those of its foot.
  const OutlineGeometry* l = getOutlineRowEntry(1, 'l' - 'a');
  float top = l->points[0].y, foot = top;
  for (int32_t i = 0; i < l->pointCount; ++i) {
    top = std::max(top, l->points[i].y);
    foot = std::min(foot, l->points[i].y);
  }
  float topX = 0.0f, footX = 0.0f;
  for (int32_t i = 0; i < l->pointCount; ++i) {
    if (l->points[i].y == top) topX = std::max(topX, l->points[i].x);
    if (l->points[i].y == foot) footX = std::max(footX, l->points[i].x);
  }
  EXPECT_GT(topX, footX + 0.1f);

  const char logotype[] = "Mirabelune";
  const std::vector<const OutlineGeometry*> logo = row(2);
  ASSERT_EQ(logo.size(), std::strlen(logotype));
  for (size_t i = 0; i < logo.size(); ++i) {
    ASSERT_NE(logo[i], nullptr);
    EXPECT_NE(logo[i], getOutlineRowEntry(0, logotype[i]));  // the bold lettering
    for (size_t j = 0; j < i; ++j) EXPECT_EQ(logo[i] == logo[j], logotype[i] == logotype[j]) << i << " " << j;
  }
  // Bold strokes: the logotype's l is wider than the upright font's.
  EXPECT_GT(logo[6]->advance, getOutlineRowEntry(0, 'l')->advance);
}

// The sweep: every record is complete as stored, in the outline layout, closed, fit for the
// toggling fill, and inside the em box.
TEST(OutlineLibraryTest, EveryRecordIsAValidOutline) {
  const std::set<const OutlineGeometry*> records = allRecords();
  EXPECT_EQ(records.size(), 1u + 95u + 26u + 9u + 48u);  // empty, row 0, italic, logotype (M i r a b e l u n)
  float lowX = 0.0f, highX = 0.0f, lowY = 0.0f, highY = 0.0f;
  for (const OutlineGeometry* g : records) {
    SCOPED_TRACE(testing::Message() << "record with " << g->pointCount << " points, advance " << g->advance);
    EXPECT_EQ(g->pointCount, g->pointCapacity);
    EXPECT_GE(g->lineCount, 0);
    EXPECT_GE(g->curveCount, 0);
    EXPECT_GT(g->advance, 0.2f);
    EXPECT_LE(g->advance, 1.0f);
    // One block: points directly behind the header, lines behind the points, curves behind the lines.
    const auto* end = reinterpret_cast<const unsigned char*>(g + 1);
    if (g->pointCount > 0) {
      EXPECT_EQ(reinterpret_cast<const unsigned char*>(g->points), end);
      end = reinterpret_cast<const unsigned char*>(g->points + g->pointCount);
    }
    if (g->lineCount > 0) {
      EXPECT_EQ(reinterpret_cast<const unsigned char*>(g->lines), end);
      end = reinterpret_cast<const unsigned char*>(g->lines + g->lineCount);
    }
    if (g->curveCount > 0) {
      EXPECT_EQ(reinterpret_cast<const unsigned char*>(g->curves), end);
    }

    for (int32_t i = 0; i < g->pointCount; ++i) {
      const OutlinePoint& p = g->points[i];
      for (int32_t j = 0; j < i; ++j)  // merged as addOutlinePoint merges
        EXPECT_FALSE(g->points[j].x == p.x && g->points[j].y == p.y) << "points " << j << " and " << i;
      lowX = std::min(lowX, p.x);
      highX = std::max(highX, p.x);
      lowY = std::min(lowY, p.y);
      highY = std::max(highY, p.y);
    }
    std::vector<test::Contour> contours;
    std::string error;
    ASSERT_TRUE(test::outlineContours(*g, &contours, &error)) << error;  // indices in range, contours closed
    EXPECT_EQ(test::contourProblems(contours), "");                      // direction, no crossings
    EXPECT_EQ(contours.empty(), g->pointCount == 0);
  }
  EXPECT_GT(lowX, -0.2f);
  EXPECT_LT(highX, 1.05f);
  EXPECT_GT(lowY, -0.3f);
  EXPECT_LT(highY, 0.92f);
}

TEST(OutlineLibraryTest, LettersSitOnTheBaselineAtCapitalHeight) {
  auto extent = [](const OutlineGeometry* g, float* low, float* high) {
    *low = *high = g->points[0].y;
    for (int32_t i = 0; i < g->pointCount; ++i) {
      *low = std::min(*low, g->points[i].y);
      *high = std::max(*high, g->points[i].y);
    }
  };
  float low, high;
  for (int32_t code : {'H', 'E', 'T'}) {
    extent(getOutlineRowEntry(0, code), &low, &high);
    EXPECT_EQ(low, 0.0f) << char(code);
    EXPECT_GT(high, 0.7f) << char(code);
    EXPECT_LT(high, 0.8f) << char(code);
  }
  extent(getOutlineRowEntry(0, 'p'), &low, &high);
  EXPECT_LT(low, -0.15f);  // a descender
  extent(getOutlineRowEntry(2, 0), &low, &high);
  EXPECT_EQ(low, 0.0f);
  EXPECT_GT(high, 0.7f);
  EXPECT_EQ(getOutlineRowEntry(0, '.')->curveCount, 0);
  EXPECT_EQ(getOutlineRowEntry(0, 'O')->lineCount, 0);
}

}  // namespace
}  // namespace mb
