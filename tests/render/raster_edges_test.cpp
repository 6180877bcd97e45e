#include <cfloat>
#include <limits>
#include <string>

#include "tests/render/raster_fixture.h"

namespace mb {
namespace {

using test::RasterFixture;

class RasterEdgesTest : public RasterFixture {
 protected:
  // The x-list after the sentinel as edge names.
  static std::string order(const RenderLayer* layer, const std::vector<std::pair<const RasterEdge*, char>>& names) {
    std::string out;
    for (const RasterEdge* e = layer->sentinel.xNext; e; e = e->xNext) {
      char name = '?';
      for (const auto& [edge, n] : names)
        if (edge == e) name = n;
      out += name;
      EXPECT_EQ(e->xPrevious ? e->xPrevious->xNext : nullptr, e) << "links of " << name;
    }
    return out;
  }
};

// The vertical box filter: the weight with which each band counts in each output row, for every
// sample step the visuals use. A full-width opaque white polygon on one band makes that band's
// weight the row's red; the rest of the row's weight is transmittance of the empty bands.
TEST_F(RasterEdgesTest, BandWeightsPerSampleStep) {
  struct Case {
    float step;
    // Per band 0 to 6, the output rows it counts in and with which weight; 0 in every other row.
    std::vector<std::vector<std::pair<int32_t, float>>> bands;
  };
  const Case cases[] = {
      {0.25f, {{{0, 0.25f}}, {{0, 0.25f}}, {{0, 0.25f}}, {{0, 0.25f}}, {{1, 0.25f}}, {{1, 0.25f}}, {{1, 0.25f}}}},
      {0.5f, {{{0, 0.5f}}, {{0, 0.5f}}, {{1, 0.5f}}, {{1, 0.5f}}, {{2, 0.5f}}, {{2, 0.5f}}, {{3, 0.5f}}}},
      {0.8f,
       {{{0, 0.8f}},
        {{0, 0.2f}, {1, 0.6f}},
        {{1, 0.4f}, {2, 0.4f}},
        {{2, 0.6f}, {3, 0.2f}},
        {{3, 0.8f}},
        {{4, 0.8f}},
        {{4, 0.2f}, {5, 0.6f}}}},
      {1.0f, {{{0, 1.0f}}, {{1, 1.0f}}, {{2, 1.0f}}, {{3, 1.0f}}, {{4, 1.0f}}, {{5, 1.0f}}, {{6, 1.0f}}}},
      {2.0f, {{{0, 1.0f}, {1, 1.0f}}, {{2, 1.0f}, {3, 1.0f}}, {{4, 1.0f}, {5, 1.0f}}, {{6, 1.0f}, {7, 1.0f}}}},
      {3.0f, {{{0, 1.0f}, {1, 1.0f}, {2, 1.0f}}, {{3, 1.0f}, {4, 1.0f}, {5, 1.0f}}, {{6, 1.0f}, {7, 1.0f}}}},
  };
  for (const Case& c : cases) {
    for (int32_t band = 0; band < static_cast<int32_t>(c.bands.size()); ++band) {
      beginRenderFrame();
      RenderLayer* layer = makeLayer(c.step);
      RasterPolygon* white = polygon(0.0f, 1.0f, 1.0f, 1.0f);
      edge(layer, kEdgeALeft, white, nullptr, band, band + 1, 0.0f);
      edge(layer, kEdgeARight, white, nullptr, band, band + 1, 2560.0f);
      startRaster();
      for (int32_t row = 0; row < kHeight; ++row) {
        float expected = 0.0f;
        for (const auto& [r, weight] : c.bands[band])
          if (r == row) expected = weight;
        const Row list = rasterRow();
        const auto got = pieces(list);
        ASSERT_EQ(got.size(), 1u) << "step " << c.step << " band " << band << " row " << row;
        EXPECT_EQ(got[0].length, 2560);
        EXPECT_NEAR(got[0].colour[1], expected, 1e-6f) << "step " << c.step << " band " << band << " row " << row;
        EXPECT_NEAR(got[0].colour[0] + got[0].colour[1], 1.0f, 1e-6f) << "step " << c.step << " row " << row;
      }
      EXPECT_LE(layer->bandCursor - layer->bandEvents, layer->bandCount);
    }
  }
}

// A sloped edge through a whole frame at each sample step in use: the bands each output row takes
// and where the edge stands after them (it is stepped once per band after its first).
TEST_F(RasterEdgesTest, EdgeSteppingPerSampleStep) {
  struct Case {
    float step;
    int32_t bandsTaken[6];  // after output rows 0 to 5
  };
  const Case cases[] = {
      {0.25f, {4, 8, 12, 16, 20, 24}}, {0.5f, {2, 4, 6, 8, 10, 12}}, {0.8f, {2, 3, 4, 5, 7, 8}},
      {1.0f, {1, 2, 3, 4, 5, 6}},      {2.0f, {1, 1, 2, 2, 3, 3}},   {3.0f, {1, 1, 1, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    beginRenderFrame();
    RenderLayer* layer = makeLayer(c.step);
    RasterPolygon* p = polygon(0.0f, 1.0f, 1.0f, 1.0f);
    RasterEdge* e = edge(layer, kEdgeALeft, p, nullptr, 0, layer->bandCount, 64.0f, 16.0f);
    edge(layer, kEdgeARight, p, nullptr, 0, layer->bandCount, 2560.0f);
    startRaster();
    for (int row = 0; row < 6; ++row) {
      const Row list = rasterRow();
      const int32_t taken = static_cast<int32_t>(layer->bandCursor - layer->bandEvents);
      EXPECT_EQ(taken, c.bandsTaken[row]) << "step " << c.step << " row " << row;
      EXPECT_EQ(e->x, 64.0f + 16.0f * static_cast<float>(taken - 1)) << "step " << c.step << " row " << row;
      EXPECT_EQ(e->xBits, kLeftBorderBits + 64 + 16 * (taken - 1));
      // Whatever the bands, the row stays tiled from border to border.
      int32_t total = 0;
      for (const auto& piece : pieces(list)) total += piece.length;
      EXPECT_EQ(total, 2560);
    }
  }
}

// Each stepping class moves what it should, once per band, from the band after an edge's first.
TEST_F(RasterEdgesTest, SteppingClasses) {
  struct Case {
    SteppingClass stepClass;
    bool depthMoves, colourMoves;
  };
  const Case cases[] = {
      {kStepXDepth, true, false},
      {kStepXDepthColour, true, true},
      {kStepX, false, false},
      {kStepXColour, false, true},
  };
  for (const Case& c : cases) {
    beginRenderFrame();
    RenderLayer* layer = makeLayer(1.0f);
    RasterPolygon* p = polygon(0.0f, 1.0f, 1.0f, 1.0f);
    RasterEdge* e = edge(layer, kEdgeALeft, p, nullptr, 1, 5, 100.0f, 256.0f, c.stepClass, 2.0f);
    e->dDepth = 0.5f;
    for (int i = 0; i < 4; ++i) e->dColour[i] = 0.125f;
    startRaster();
    advanceBand(layer);  // band 0: nothing yet
    EXPECT_EQ(layer->sentinel.xNext, nullptr);
    for (int band = 1; band < 5; ++band) {
      advanceBand(layer);
      const float steps = static_cast<float>(band - 1);
      ASSERT_EQ(layer->sentinel.xNext, e) << "class " << c.stepClass << " band " << band;
      EXPECT_EQ(e->x, 100.0f + 256.0f * steps);
      EXPECT_EQ(e->xBits, kLeftBorderBits + 100 + 256 * (band - 1));
      EXPECT_EQ(e->depth, c.depthMoves ? 2.0f + 0.5f * steps : 2.0f);
      EXPECT_EQ(e->colour[2], c.colourMoves ? 0.125f * steps : 0.0f);
      EXPECT_EQ(p->leftEdge, e);
    }
    advanceBand(layer);  // band 5: the edge has ended
    EXPECT_EQ(layer->sentinel.xNext, nullptr);
    EXPECT_EQ(layer->activeEdges[c.stepClass], nullptr);
    EXPECT_EQ(layer->pendingEdges[c.stepClass], nullptr);
  }
}

// A disc's left edge moves its partner by the same half chord.
TEST_F(RasterEdgesTest, DiscStepMovesThePartner) {
  RenderLayer* layer = makeLayer(1.0f);
  RasterPolygon* disc = polygon(0.0f, 1.0f, 1.0f, 1.0f);
  RasterEdge* left = edge(layer, kEdgeALeft, disc, nullptr, 0, 4, 1000.0f, 0.0f, kStepDisc);
  auto* right = allocRenderRecord<RasterEdge>();
  *right = *left;
  right->code = kEdgeARight;
  right->stepLink = nullptr;
  right->x = 1200.0f;
  right->xBits = xBitsOf(1200.0f);
  left->xNext = right;  // one start chain, and the partner behind the left edge in its end chain
  left->endNext = right;
  left->centreX = 1100.0f;
  left->radiusX = 100.0f;
  left->chordPosition = 0x10000000u;
  left->chordStep = 0x20000000u;
  layer->bandEvents[4]->endEdges = left;
  startRaster();
  advanceBand(layer);
  EXPECT_EQ(left->x, 1000.0f);  // first band: as made
  for (uint32_t band = 1; band < 4; ++band) {
    advanceBand(layer);
    const uint32_t position = 0x10000000u + band * 0x20000000u;
    const float half = halfChord(position) * 100.0f;
    EXPECT_EQ(left->chordPosition, position);
    EXPECT_EQ(left->x, 1100.0f - half);
    EXPECT_EQ(right->x, 1100.0f + half);
    EXPECT_EQ(right->xBits, xBitsOf(1100.0f + half));
    EXPECT_EQ(disc->leftEdge, left);
    EXPECT_EQ(disc->rightEdge, right);
  }
  advanceBand(layer);
  EXPECT_EQ(layer->sentinel.xNext, nullptr);
}

// New edges go in after the first edge their event ends (or the sentinel) in chain order; the sort
// leaves ordered edges alone and moves an edge ahead of those with an equal x.
TEST_F(RasterEdgesTest, EventsAndSortOrder) {
  RenderLayer* layer = makeLayer(1.0f);
  RasterPolygon* p = polygon(0.0f, 0.0f, 0.0f, 0.0f);
  RasterEdge* a = edge(layer, kEdgeOutlineLeft, p, nullptr, 0, 6, 10.0f, 0.0f);
  RasterEdge* b = edge(layer, kEdgeOutlineLeft, p, nullptr, 0, 6, 10.0f, 0.0f);
  RasterEdge* c = edge(layer, kEdgeOutlineLeft, p, nullptr, 0, 6, 0.0f, 10.0f);
  // One start chain a, b, c instead of three events.
  layer->bandEvents[0] = nullptr;
  pushEvent(layer, 0, a, nullptr);
  a->xNext = b;
  b->xNext = c;
  c->xNext = nullptr;
  // Band 1: d starts right after e, which ends there, and f right after d.
  RasterEdge* e = edge(layer, kEdgeOutlineLeft, p, nullptr, 0, 1, 30.0f);
  RasterEdge* d = allocRenderRecord<RasterEdge>();
  *d = *e;
  d->x = 25.0f;
  RasterEdge* f = allocRenderRecord<RasterEdge>();
  *f = *e;
  f->x = 26.0f;
  d->xNext = f;
  f->xNext = nullptr;
  layer->bandEvents[1]->startEdges = d;
  const std::vector<std::pair<const RasterEdge*, char>> names = {{a, 'a'}, {b, 'b'}, {c, 'c'},
                                                                 {d, 'd'}, {e, 'e'}, {f, 'f'}};
  startRaster();
  advanceBand(layer);
  EXPECT_EQ(order(layer, names), "cabe");  // c (x 0) sorted ahead; a, b (equal x) keep their order
  advanceBand(layer);
  EXPECT_EQ(order(layer, names), "cabdf");  // c at 10 now equals a and b and stays; e has ended
  advanceBand(layer);
  EXPECT_EQ(order(layer, names), "bacdf");  // c at 20: a, then b moved ahead of the equal ones
}

TEST_F(RasterEdgesTest, EmptyBandsLeaveTheSentinelAlone) {
  RenderLayer* layer = makeLayer(1.0f);
  startRaster();
  for (int32_t i = 0; i < layer->bandCount + 2; ++i) advanceBand(layer);  // past the last band too
  EXPECT_EQ(layer->sentinel.xNext, nullptr);
  EXPECT_EQ(layer->sentinel.code, kEdgeSentinel);
  EXPECT_EQ(layer->sentinel.x, -FLT_MAX);
  EXPECT_EQ(layer->sentinel.xBits, gViewport.leftBorderBits);
  EXPECT_EQ(layer->bandCursor, layer->bandEvents + layer->bandCount);
}

// The insertion column of the edge-code table: which polygon edges an inserted edge becomes.
TEST_F(RasterEdgesTest, InsertionSetsPolygonEdgesByCode) {
  struct Case {
    EdgeCode code;
    bool aLeft, aRight, bLeft, bRight;
  };
  const Case cases[] = {
      {kEdgeALeft, true, false, false, false},
      {kEdgeARight, false, true, false, false},
      {kEdgeALeftBLeft, true, false, true, false},
      {kEdgeARightBLeft, false, true, true, false},
      {kEdgeARightBRight, false, true, false, true},
      {kEdgeALeftColour, true, false, false, false},
      {kEdgeARightColour, false, true, false, false},
      {kEdgeALeftBLeftColour, true, false, true, false},
      {kEdgeARightBLeftColour, false, true, true, false},
      {kEdgeARightBRightColour, false, true, false, true},
      {kEdgeOutlineLeft, false, false, false, false},
      {kEdgeOutlineRight, false, false, false, false},
      {kEdgeSentinel, false, false, false, false},
  };
  for (const Case& c : cases) {
    beginRenderFrame();
    RenderLayer* layer = makeLayer(1.0f);
    RasterPolygon* a = polygon(0.0f, 0.0f, 0.0f, 0.0f);
    RasterPolygon* b = polygon(0.0f, 0.0f, 0.0f, 0.0f);
    RasterEdge* e = edge(layer, c.code, a, b, 0, 2, 0.0f);
    startRaster();
    advanceBand(layer);
    EXPECT_EQ(a->leftEdge == e, c.aLeft) << "code " << c.code;
    EXPECT_EQ(a->rightEdge == e, c.aRight) << "code " << c.code;
    EXPECT_EQ(b->leftEdge == e, c.bLeft) << "code " << c.code;
    EXPECT_EQ(b->rightEdge == e, c.bRight) << "code " << c.code;
  }
}

}  // namespace
}  // namespace mb

namespace mb {
namespace {

// A layer whose sample step is not positive takes no bands (instead of looping forever) and adds
// nothing to the row.
TEST_F(RasterEdgesTest, NonPositiveSampleStepDrawsNothing) {
  for (float step : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    beginRenderFrame();
    RenderLayer* layer = makeLayer(1.0f);
    layer->sampleStep = step;
    startRaster();
    EXPECT_TRUE(pieces(rasterRow()).empty());
    EXPECT_EQ(layer->bandCursor, layer->bandEvents);
  }
}

}  // namespace
}  // namespace mb
