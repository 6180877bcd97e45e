// The two row layouts over glyph nodes and nodes without a glyph.
#include "render/text_lines.h"

#include <gtest/gtest.h>

#include <vector>

#include "render/outline.h"
#include "render/scene.h"

namespace mb {
namespace {

// A row of nodes whose glyphs have these advances; a negative advance makes a node without a glyph.
class Row {
 public:
  explicit Row(std::vector<float> advances)
      : outlines_(advances.size()), shapes_(advances.size()), nodes_(advances.size()) {
    for (size_t i = 0; i < advances.size(); ++i) {
      outlines_[i].advance = advances[i];
      shapes_[i].geometry = advances[i] < 0.0f ? nullptr : &outlines_[i];
      nodes_[i].shape = &shapes_[i];
      nodes_[i].x = nodes_[i].y = -99.0f;
      if (i + 1 < advances.size()) nodes_[i].next = &nodes_[i + 1];
    }
  }
  SceneNode* first() { return &nodes_[0]; }
  const SceneNode& node(size_t i) const { return nodes_[i]; }

 private:
  std::vector<OutlineGeometry> outlines_;
  std::vector<Shape> shapes_;
  std::vector<SceneNode> nodes_;
};

TEST(TextLinesTest, CellsCentreEachGlyphAndKeepEmptyCells) {
  Row row({0.5f, 1.0f, 0.8f});
  EXPECT_EQ(layoutCells(row.first(), 3, 1.0f, 2.0f), 3.0f);
  EXPECT_EQ(row.node(0).x, 0.25f);
  EXPECT_EQ(row.node(1).x, 1.0f);
  EXPECT_FLOAT_EQ(row.node(2).x, 2.1f);
  EXPECT_EQ(row.node(2).y, 2.0f);

  Row gap({0.5f, -1.0f, 0.8f});
  EXPECT_EQ(layoutCells(gap.first(), 0, 1.0f, 0.0f), 3.0f);
  EXPECT_EQ(gap.node(1).x, -99.0f);  // a node without a glyph keeps its place, its cell stays empty
  EXPECT_FLOAT_EQ(gap.node(2).x, 2.1f);
}

TEST(TextLinesTest, AdvanceLayoutSkipsNodesWithoutAGlyph) {
  Row row({0.5f, -1.0f, 0.7f});
  EXPECT_FLOAT_EQ(layoutAdvance(row.first(), 0, 1.5f), 1.2f);
  EXPECT_EQ(row.node(0).x, 0.0f);
  EXPECT_EQ(row.node(1).x, -99.0f);
  EXPECT_EQ(row.node(2).x, 0.5f);
  EXPECT_EQ(row.node(2).y, 1.5f);
}

// n counts nodes, glyphs or not; 0 or less walks the whole list.
TEST(TextLinesTest, TheCountLimitsTheNodesWalked) {
  struct Case {
    int32_t n;
    float cells;
    float advance;
    bool thirdPlaced;
  };
  for (const Case& k : {Case{1, 1.0f, 0.5f, false}, Case{2, 2.0f, 0.5f, false}, Case{0, 3.0f, 1.3f, true},
                        Case{-4, 3.0f, 1.3f, true}, Case{10, 3.0f, 1.3f, true}}) {
    SCOPED_TRACE(k.n);
    Row cells({0.5f, -1.0f, 0.8f});
    EXPECT_EQ(layoutCells(cells.first(), k.n, 1.0f, 0.0f), k.cells);
    EXPECT_EQ(cells.node(2).x != -99.0f, k.thirdPlaced);
    Row advances({0.5f, -1.0f, 0.8f});
    EXPECT_FLOAT_EQ(layoutAdvance(advances.first(), k.n, 0.0f), k.advance);
    EXPECT_EQ(advances.node(2).x != -99.0f, k.thirdPlaced);
  }
  EXPECT_EQ(layoutCells(nullptr, 0, 1.0f, 0.0f), 0.0f);
  EXPECT_EQ(layoutAdvance(nullptr, 0, 0.0f), 0.0f);
}

}  // namespace
}  // namespace mb
