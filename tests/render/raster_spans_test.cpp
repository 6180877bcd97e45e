#include <limits>
#include <map>
#include <string>

#include "tests/render/raster_fixture.h"

namespace mb {
namespace {

using test::RasterFixture;

class RasterSpansTest : public RasterFixture {};

// Polygons named by letters, placed in the two band lists from a description "depth|hidden".
struct NamedPolygons {
  std::map<char, RasterPolygon*> byName;
  RasterPolygon* operator[](char name) { return byName.at(name); }

  void place(BandPolygonLists& lists, const std::string& description) {
    const size_t bar = description.find('|');
    link(&lists.depthList, description.substr(0, bar));
    link(&lists.hiddenList, description.substr(bar + 1));
  }
  void link(RasterPolygon** head, const std::string& names) {
    RasterPolygon** at = head;
    for (char n : names) {
      RasterPolygon* p = byName.at(n);
      p->listBackLink = at;
      *at = p;
      at = &p->listNext;
    }
    *at = nullptr;
  }
  std::string describe(const BandPolygonLists& lists) {
    std::string out;
    for (int list = 0; list < 2; ++list) {
      RasterPolygon* head = list == 0 ? lists.depthList : lists.hiddenList;
      RasterPolygon** expectedLink = nullptr;
      for (RasterPolygon* p = head; p; p = p->listNext) {
        out += nameOf(p);
        if (expectedLink) {
          EXPECT_EQ(p->listBackLink, expectedLink) << "back link of " << nameOf(p);
        }
        expectedLink = &p->listNext;
      }
      if (list == 0) out += '|';
    }
    for (const auto& [name, p] : byName)
      if (out.find(name) == std::string::npos) {
        EXPECT_EQ(p->listBackLink, nullptr) << name << " is closed";
      }
    return out;
  }
  char nameOf(const RasterPolygon* p) const {
    for (const auto& [name, q] : byName)
      if (q == p) return name;
    return '?';
  }
};

// One row per row of the walk-code table: the lists before ("depth|hidden", front first) and after.
TEST_F(RasterSpansTest, WalkCodeTable) {
  struct Case {
    std::vector<EdgeCode> codes;
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {{kEdgeALeft, kEdgeALeftColour, kEdgeOutlineLeft}, "|", "A|"},         // A closed: into the depth list
      {{kEdgeALeft, kEdgeALeftColour, kEdgeOutlineLeft}, "A|", "|"},         // A open: closed
      {{kEdgeARight, kEdgeARightColour, kEdgeOutlineRight}, "|", "|A"},      // A closed: into the hidden list
      {{kEdgeARight, kEdgeARightColour, kEdgeOutlineRight}, "|A", "|"},      // A open: closed
      {{kEdgeALeftBLeft, kEdgeALeftBLeftColour}, "|", "AB|"},                // both closed: one chain, A first
      {{kEdgeALeftBLeft, kEdgeALeftBLeftColour}, "B|", "A|"},                // A closed, B open
      {{kEdgeALeftBLeft, kEdgeALeftBLeftColour}, "A|", "|B"},                // A open, B closed
      {{kEdgeARightBLeft, kEdgeARightBLeftColour}, "XAY|", "XBY|"},          // A open, B closed: B takes A's place
      {{kEdgeARightBLeft, kEdgeARightBLeftColour}, "|", "B|A"},              // both closed
      {{kEdgeARightBLeft, kEdgeARightBLeftColour}, "B|", "|A"},              // A closed, B open
      {{kEdgeARightBRight, kEdgeARightBRightColour}, "|", "|AB"},            // both closed: one hidden chain
      {{kEdgeARightBRight, kEdgeARightBRightColour}, "|A", "|B"},            // A open, B closed
      {{kEdgeARightBRight, kEdgeARightBRightColour}, "|B", "|A"},            // A closed, B open
      {{kEdgeALeftBLeft, kEdgeARightBLeft, kEdgeARightBRight}, "A|B", "|"},  // both open: both closed
      {{kEdgeALeftBLeftColour, kEdgeARightBLeftColour, kEdgeARightBRightColour}, "A|B", "|"},
      {{kEdgeSentinel}, "A|B", "A|B"},  // the sentinel: nothing
  };
  for (const Case& c : cases) {
    for (EdgeCode code : c.codes) {
      beginRenderFrame();
      NamedPolygons polygons;
      for (char name : std::string("ABXY")) polygons.byName[name] = polygon(0.0f, 0.0f, 0.0f, 0.0f);
      RenderLayer* layer = makeLayer(1.0f);
      RasterEdge* e = edge(layer, code, polygons['A'], polygons['B'], 0, 1, 100.0f, 0.0f, kStepX, 1.0f);
      for (char name : std::string("ABXY")) {
        polygons[name]->leftEdge = polygons[name]->rightEdge = e;  // as the insertion leaves them
        polygons[name]->colourCacheX = 77;
      }
      polygons['A']->rightEdge = nullptr;
      BandPolygonLists lists;
      polygons.place(lists, c.before);
      applyWalkCode(lists, e);
      EXPECT_EQ(polygons.describe(lists), c.after) << "code " << code << " from " << c.before;
      const bool aStale = code == kEdgeALeftColour || code == kEdgeALeftBLeftColour;
      const bool bStale = code == kEdgeALeftBLeftColour || code == kEdgeARightBLeftColour;
      EXPECT_EQ(polygons['A']->colourCacheX, aStale ? kColourCacheStale : 77) << "code " << code;
      EXPECT_EQ(polygons['B']->colourCacheX, bStale ? kColourCacheStale : 77) << "code " << code;
      if (code == kEdgeOutlineLeft) {
        EXPECT_EQ(polygons['A']->rightEdge, e);
      }
    }
  }
}

// Where insertByDepth puts a polygon P whose left edge is crossed at x = 500 into a depth list
// holding Q (left edge at x 0, right edge at x 1000).
TEST_F(RasterSpansTest, DepthOrder) {
  struct Case {
    const char* name;
    float qLeft, qRight;  // Q's edge depths
    float d;              // P's left-edge depth
    float pRight;         // P's right-edge depth (its right edge at x 1500)
    bool pInFront;
  };
  const Case cases[] = {
      {"in front of both ends", 1.0f, 1.0f, 2.0f, 2.0f, true},
      {"behind both ends", 1.0f, 1.0f, 0.5f, 0.5f, false},
      {"equal and flat: the later one in front", 1.0f, 1.0f, 1.0f, 1.0f, true},
      {"between the ends, in front at x", 0.0f, 2.0f, 1.5f, 1.5f, true},
      {"between the ends, behind at x", 0.0f, 2.0f, 0.5f, 0.5f, false},
      {"equal at x, P falls behind to the right", 0.0f, 2.0f, 1.0f, 2.0f, false},
      {"equal at x, P rises faster", 0.0f, 2.0f, 1.0f, 4.0f, true},
      {"equal at x and in slope: the later one in front", 0.0f, 2.0f, 1.0f, 3.0f, true},
  };
  for (const Case& c : cases) {
    beginRenderFrame();
    RenderLayer* layer = makeLayer(1.0f);
    RasterPolygon* q = polygon(0.0f, 0.0f, 0.0f, 0.0f);
    RasterPolygon* p = polygon(0.0f, 0.0f, 0.0f, 0.0f);
    q->leftEdge = edge(layer, kEdgeALeft, q, nullptr, 0, 1, 0.0f, 0.0f, kStepX, c.qLeft);
    q->rightEdge = edge(layer, kEdgeARight, q, nullptr, 0, 1, 1000.0f, 0.0f, kStepX, c.qRight);
    RasterEdge* e = edge(layer, kEdgeALeft, p, nullptr, 0, 1, 500.0f, 0.0f, kStepX, c.d);
    p->leftEdge = e;
    p->rightEdge = edge(layer, kEdgeARight, p, nullptr, 0, 1, 1500.0f, 0.0f, kStepX, c.pRight);
    BandPolygonLists lists;
    applyWalkCode(lists, q->leftEdge);
    insertByDepth(lists, p, p, e);
    EXPECT_EQ(lists.depthList == p, c.pInFront) << c.name;
    EXPECT_EQ(lists.depthList->listNext, c.pInFront ? q : p) << c.name;
  }
}

TEST_F(RasterSpansTest, DepthOrderAmongSeveral) {
  RenderLayer* layer = makeLayer(1.0f);
  NamedPolygons polygons;
  const std::pair<char, float> depths[] = {{'F', 3.0f}, {'M', 2.0f}, {'B', 1.0f}};
  BandPolygonLists lists;
  for (const auto& [name, depth] : {depths[2], depths[0], depths[1]}) {  // opened back, front, middle
    RasterPolygon* p = polygon(0.0f, 0.0f, 0.0f, 0.0f);
    polygons.byName[name] = p;
    RasterEdge* e = edge(layer, kEdgeOutlineLeft, p, nullptr, 0, 1, 0.0f, 0.0f, kStepX, depth);
    applyWalkCode(lists, e);
  }
  EXPECT_EQ(polygons.describe(lists), "FMB|");
}

// The front-to-back loop stops where T reaches 0: polygons behind are not evaluated at all.
TEST_F(RasterSpansTest, OpaqueFrontHidesAndSkipsWhatIsBehind) {
  struct Case {
    float frontT;
    bool behindEvaluated;
  };
  for (const Case c : {Case{0.0f, false}, Case{0.5f, true}}) {
    beginRenderFrame();
    RenderLayer* layer = makeLayer(1.0f);
    RasterPolygon* front = polygon(c.frontT, 0.5f, 0.0f, 0.0f);
    RasterPolygon* smooth = polygon(0.0f, 0.0f, 0.0f, 0.0f);
    smooth->colourCacheX = kColourCacheStale;
    RasterEdge* sl = edge(layer, kEdgeALeftColour, smooth, nullptr, 0, 1, 0.0f);
    RasterEdge* sr = edge(layer, kEdgeARightColour, smooth, nullptr, 0, 1, 2560.0f);
    sl->colour[2] = 0.0f;
    sr->colour[2] = 1.0f;
    smooth->leftEdge = sl;
    smooth->rightEdge = sr;
    front->leftEdge = front->rightEdge = edge(layer, kEdgeOutlineLeft, front, nullptr, 0, 1, 0.0f, 0.0f, kStepX, 2.0f);
    BandPolygonLists lists;
    lists.depthList = front;
    front->listBackLink = &lists.depthList;
    front->listNext = smooth;
    smooth->listBackLink = &front->listNext;
    smooth->listNext = nullptr;
    float v0[4], v1[4];
    intervalColour(lists, kLeftBorderBits + 1280, kLeftBorderBits + 1536, v0, v1);  // one pixel
    EXPECT_EQ(smooth->colourCacheX != kColourCacheStale, c.behindEvaluated);
    EXPECT_EQ(v0[0], 0.0f);
    EXPECT_EQ(v0[1], 0.5f);
    if (c.behindEvaluated) {
      EXPECT_EQ(smooth->colourCacheX, kLeftBorderBits + 1536);  // evaluated at x1 and stored
      EXPECT_NEAR(v0[2], 0.5f * 0.6f, 1e-6f);
    } else {
      EXPECT_EQ(v0[2], 0.0f);
    }
  }
}

TEST_F(RasterSpansTest, AdditiveFrontAddsAndHidesNothing) {
  RenderLayer* layer = makeLayer(1.0f);
  RasterPolygon* glow = polygon(1.0f, 0.25f, 0.0f, 0.0f);
  RasterPolygon* wall = polygon(0.0f, 0.0f, 1.0f, 0.0f);
  glow->leftEdge = glow->rightEdge = edge(layer, kEdgeOutlineLeft, glow, nullptr, 0, 1, 0.0f, 0.0f, kStepX, 2.0f);
  wall->leftEdge = wall->rightEdge = edge(layer, kEdgeOutlineLeft, wall, nullptr, 0, 1, 0.0f, 0.0f, kStepX, 1.0f);
  BandPolygonLists lists;
  applyWalkCode(lists, wall->leftEdge);
  applyWalkCode(lists, glow->leftEdge);
  float v0[4], v1[4];
  intervalColour(lists, kLeftBorderBits, kLeftBorderBits + 2560, v0, v1);
  for (const float* v : {v0, v1}) {
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[1], 0.25f);
    EXPECT_EQ(v[2], 1.0f);
  }
}

// Rows through outlines, rastered with one band per row. Edges at whole pixels.
class OutlineRowTest : public RasterSpansTest {
 protected:
  struct Expected {
    int32_t length;
    float t, r, g;
  };
  void expectRow(const std::vector<Expected>& expected) {
    startRaster();
    const auto got = pieces(rasterRow());
    ASSERT_EQ(got.size(), expected.size());
    int32_t x = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].length, expected[i].length) << "piece at " << x;
      EXPECT_NEAR(got[i].colour[0], expected[i].t, 1e-6f) << "piece at " << x;
      EXPECT_NEAR(got[i].colour[1], expected[i].r, 1e-6f) << "piece at " << x;
      EXPECT_NEAR(got[i].colour[2], expected[i].g, 1e-6f) << "piece at " << x;
      x += got[i].length;
    }
  }
  RasterEdge* outlineEdge(RenderLayer* layer, EdgeCode code, RasterPolygon* p, float pixel, float depth = 1.0f) {
    return edge(layer, code, p, nullptr, 0, 1, pixel * 256.0f, 0.0f, kStepX, depth);
  }
};

// Two overlapping contours of one outline running the same way (left boundaries at 2 and 4,
// right boundaries at 6 and 8 pixels): the toggles fill only from the first left boundary to the
// second; the overlap and the rest stay empty.
TEST_F(OutlineRowTest, OverlappingContoursOfOneOutline) {
  RenderLayer* layer = makeLayer(1.0f);
  RasterPolygon* a = polygon(0.0f, 1.0f, 0.5f, 0.25f);
  outlineEdge(layer, kEdgeOutlineLeft, a, 2.0f);
  outlineEdge(layer, kEdgeOutlineLeft, a, 4.0f);
  outlineEdge(layer, kEdgeOutlineRight, a, 6.0f);
  outlineEdge(layer, kEdgeOutlineRight, a, 8.0f);
  expectRow({{512, 1, 0, 0}, {512, 0, 1, 0.5f}, {512, 1, 0, 0}, {512, 1, 0, 0}, {512, 1, 0, 0}});
}

// An outer contour (clockwise: kEdgeOutlineLeft on the left, kEdgeOutlineRight on the right)
// around a hole (the reverse).
TEST_F(OutlineRowTest, OutlineWithAHole) {
  RenderLayer* layer = makeLayer(1.0f);
  RasterPolygon* a = polygon(0.0f, 1.0f, 0.0f, 0.0f);
  outlineEdge(layer, kEdgeOutlineLeft, a, 1.0f);
  outlineEdge(layer, kEdgeOutlineRight, a, 3.0f);
  outlineEdge(layer, kEdgeOutlineLeft, a, 5.0f);
  outlineEdge(layer, kEdgeOutlineRight, a, 8.0f);
  expectRow({{256, 1, 0, 0}, {512, 0, 1, 0}, {512, 1, 0, 0}, {768, 0, 1, 0}, {512, 1, 0, 0}});
}

// Two overlapping outlines of one layer: the deeper one (larger depth) lies in front, whichever
// of them the walk opens first.
TEST_F(OutlineRowTest, TwoOverlappingOutlinesByDepth) {
  for (bool glassInFront : {true, false}) {
    beginRenderFrame();
    RenderLayer* layer = makeLayer(1.0f);
    RasterPolygon* glass = polygon(0.5f, 0.5f, 0.0f, 0.0f);  // half transparent red, pixels 2 to 6
    RasterPolygon* wall = polygon(0.0f, 0.0f, 1.0f, 0.0f);   // opaque green, pixels 4 to 8
    const float glassDepth = glassInFront ? 2.0f : 1.0f;
    const float wallDepth = glassInFront ? 1.0f : 2.0f;
    outlineEdge(layer, kEdgeOutlineLeft, glass, 2.0f, glassDepth);
    outlineEdge(layer, kEdgeOutlineRight, glass, 6.0f, glassDepth);
    outlineEdge(layer, kEdgeOutlineLeft, wall, 4.0f, wallDepth);
    outlineEdge(layer, kEdgeOutlineRight, wall, 8.0f, wallDepth);
    const Expected overlap = glassInFront ? Expected{512, 0, 0.5f, 0.5f} : Expected{512, 0, 0, 1};
    expectRow({{512, 1, 0, 0}, {512, 0.5f, 0.5f, 0}, overlap, {512, 0, 0, 1}, {512, 1, 0, 0}});
  }
}

// A right boundary met before the left one opens the polygon hidden: nothing is drawn.
TEST_F(OutlineRowTest, RightEdgeBeforeLeftEdgeDrawsNothing) {
  RenderLayer* layer = makeLayer(1.0f);
  RasterPolygon* a = polygon(0.0f, 1.0f, 0.0f, 0.0f);
  RasterEdge* right = edge(layer, kEdgeARight, a, nullptr, 0, 1, 512.0f);
  RasterEdge* left = edge(layer, kEdgeALeft, a, nullptr, 0, 1, 1024.0f);
  (void)right;
  (void)left;
  expectRow({{512, 1, 0, 0}, {512, 1, 0, 0}, {1536, 1, 0, 0}});
}

// Edges off the picture: an interval ending left of the border is skipped, one reaching over it
// starts there, an edge beyond the right border ends the walk there; equal x-bits add nothing.
TEST_F(OutlineRowTest, Borders) {
  RenderLayer* layer = makeLayer(1.0f);
  RasterPolygon* a = polygon(0.0f, 1.0f, 0.0f, 0.0f);
  RasterPolygon* b = polygon(0.0f, 0.0f, 1.0f, 0.0f);
  outlineEdge(layer, kEdgeOutlineLeft, a, -5.0f);
  outlineEdge(layer, kEdgeOutlineRight, a, -3.0f);
  outlineEdge(layer, kEdgeOutlineLeft, b, -1.0f);
  outlineEdge(layer, kEdgeOutlineRight, b, 3.0f);
  outlineEdge(layer, kEdgeOutlineLeft, a, 3.0f);
  outlineEdge(layer, kEdgeOutlineRight, a, 12.0f);
  expectRow({{768, 0, 0, 1}, {1792, 0, 1, 0}});
}

// A smooth polygon whose left edge lies left of the picture is interpolated at the border.
TEST_F(RasterSpansTest, SmoothPolygonFromLeftOfThePicture) {
  RenderLayer* layer = makeLayer(1.0f);
  RasterPolygon* s = polygon(0.0f, 0.0f, 0.0f, 0.0f);
  s->colourCacheX = kColourCacheStale;
  RasterEdge* l = edge(layer, kEdgeALeftColour, s, nullptr, 0, 1, -512.0f);
  RasterEdge* r = edge(layer, kEdgeARightColour, s, nullptr, 0, 1, 2048.0f);
  l->colour[1] = 0.0f;
  r->colour[1] = 1.0f;
  startRaster();
  const Row row = rasterRow();
  ASSERT_EQ(row.size(), 2u);
  ASSERT_EQ(row[0].length, 2048);
  EXPECT_NEAR(row[0].leftColour[1], 512.0f / 2560.0f, 1e-6f);
  EXPECT_EQ(row[0].rightColour[1], 1.0f);
  EXPECT_EQ(row[1].length, 512);
  EXPECT_EQ(row[1].leftColour[0], 1.0f);
}

// Bands of one row add up record by record: the second band's intervals split the first band's
// records (a linear record at its interpolated value).
TEST_F(RasterSpansTest, BandsOfOneRowSplitRecords) {
  RenderLayer* layer = makeLayer(0.5f);
  RasterPolygon* ramp = polygon(0.0f, 0.0f, 0.0f, 0.0f);
  ramp->colourCacheX = kColourCacheStale;
  RasterEdge* l = edge(layer, kEdgeALeftColour, ramp, nullptr, 0, 1, 0.0f);
  RasterEdge* r = edge(layer, kEdgeARightColour, ramp, nullptr, 0, 1, 2560.0f);
  r->colour[1] = 1.0f;  // red from 0 at the left border to 1 at the right
  (void)l;
  RasterPolygon* bar = polygon(0.0f, 0.0f, 1.0f, 0.0f);
  edge(layer, kEdgeALeft, bar, nullptr, 1, 2, 1024.0f);
  edge(layer, kEdgeARight, bar, nullptr, 1, 2, 1536.0f);
  startRaster();
  const Row row = rasterRow();
  const int32_t lengths[] = {1024, 512, 1024};
  const float leftRed[] = {0.0f, 0.5f * 0.4f, 0.5f * 0.6f};
  const float rightRed[] = {0.5f * 0.4f, 0.5f * 0.6f, 0.5f};
  const float green[] = {0.0f, 0.5f, 0.0f};
  const float t[] = {0.5f, 0.0f, 0.5f};
  ASSERT_EQ(row.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(row[i].length, lengths[i]);
    EXPECT_NEAR(row[i].leftColour[1], leftRed[i], 1e-6f) << i;
    EXPECT_NEAR(row[i].rightColour[1], rightRed[i], 1e-6f) << i;
    EXPECT_NEAR(row[i].leftColour[2], green[i], 1e-6f) << i;
    EXPECT_NEAR(row[i].leftColour[0], t[i], 1e-6f) << i;
  }
}

}  // namespace
}  // namespace mb

namespace mb {
namespace {

// Edges far off the picture or not finite (x-bits saturate) still leave a row tiled exactly from
// border to border.
TEST_F(OutlineRowTest, FarAndNonFiniteEdgesStillTileTheRow) {
  const float far[] = {
      std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity(), -1e30f, 1e30f, 640.0f,
      std::numeric_limits<float>::infinity()};
  RenderLayer* layer = makeLayer(1.0f);
  RasterPolygon* a = polygon(0.0f, 1.0f, 0.0f, 0.0f);
  RasterPolygon* b = polygon(0.5f, 0.0f, 0.5f, 0.0f);
  int i = 0;
  for (float x : far) {
    edge(layer, i % 2 ? kEdgeOutlineRight : kEdgeOutlineLeft, i < 3 ? a : b, nullptr, 0, 3, x, 0.0f, kStepX, 1.0f);
    ++i;
  }
  startRaster();
  for (int row = 0; row < 3; ++row) {
    int32_t total = 0;
    for (const auto& p : pieces(rasterRow())) {
      EXPECT_GT(p.length, 0);
      total += p.length;
    }
    EXPECT_EQ(total, 2560) << "row " << row;
  }
}

}  // namespace
}  // namespace mb

namespace mb {
namespace {

// With the span pool used up, rows lose detail but nothing is written outside the arena and every
// list stays terminated.
TEST_F(OutlineRowTest, ExhaustedSpanPool) {
  RenderLayer* layer = makeLayer(0.5f);
  RasterPolygon* a = polygon(0.0f, 1.0f, 0.0f, 0.0f);
  outlineEdge(layer, kEdgeOutlineLeft, a, 2.0f);
  outlineEdge(layer, kEdgeOutlineRight, a, 6.0f);
  startRaster();
  int32_t spare = 0;
  while (allocSpan()) ++spare;
  EXPECT_GT(spare, 0);
  EXPECT_FALSE(reserveSpans(1));
  for (int i = 0; i < 3; ++i) {
    emptyRowList(rowList_);
    rasterLayerInto(layer);
    int32_t total = 0;
    for (const auto& p : pieces(currentRow())) total += p.length;
    EXPECT_LE(total, 2560);
  }
}

}  // namespace
}  // namespace mb
