// A renderer with its own arena and a small viewport, and helpers that build render layers by hand
// and read span lists back, for the raster and polygon tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "base/math_tables.h"
#include "render/arena.h"
#include "render/raster.h"
#include "render/span_list.h"

namespace mb::test {

class RasterFixture : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 10;  // pixels: the right border is at x = 2560
  static constexpr int32_t kHeight = 8;

  void SetUp() override {
    initMathTables(0);
    arena_.assign(kRenderArenaSize, 0xA5);  // never zero: every field must be written
    initRenderer(arena_.data(), arena_.size());
    setViewportForPicture(kWidth, kHeight);
    beginRenderFrame();
  }

  // A layer as renderView leaves it, pushed at the front of the frame's list.
  RenderLayer* makeLayer(float step) {
    auto* layer = allocRenderRecord<RenderLayer>();
    layer->next = gRenderArena.layerList;
    layer->sampleStep = step;
    layer->bandCount = static_cast<int32_t>(static_cast<float>(kHeight) / step) + 1;
    layer->bandEvents = static_cast<BandEvent**>(allocRenderRecord(sizeof(BandEvent*) * layer->bandCount));
    for (int32_t i = 0; i < layer->bandCount; ++i) layer->bandEvents[i] = nullptr;
    for (int c = 0; c < kSteppingClassCount; ++c) layer->pendingEdges[c] = layer->activeEdges[c] = nullptr;
    gRenderArena.layerList = layer;
    return layer;
  }

  static RasterPolygon* polygon(float t, float r, float g, float b) {
    auto* p = allocRenderRecord<RasterPolygon>();
    p->listNext = nullptr;
    p->listBackLink = nullptr;
    p->leftEdge = p->rightEdge = nullptr;
    p->colourCacheX = kColourCacheFlat;
    p->colour[0] = t;
    p->colour[1] = r;
    p->colour[2] = g;
    p->colour[3] = b;
    return p;
  }

  // An edge present on the bands [firstRow, endRow), starting at x (1/256 pixel) with its own
  // start event and, below the last band, its own end event.
  static RasterEdge* edge(RenderLayer* layer, EdgeCode code, RasterPolygon* a, RasterPolygon* b, int32_t firstRow,
                          int32_t endRow, float x, float dx = 0.0f, SteppingClass stepClass = kStepX,
                          float depth = 0.0f) {
    auto* e = allocRenderRecord<RasterEdge>();
    e->xNext = e->xPrevious = e->endNext = nullptr;
    e->code = code;
    e->x = x;
    e->xBits = xBitsOf(x);
    e->depth = depth;
    for (float& c : e->colour) c = 0.0f;
    e->polygonA = a;
    e->polygonB = b;
    e->stepLink = endRow - firstRow >= 2 ? &layer->pendingEdges[stepClass] : nullptr;
    e->stepNext = nullptr;
    e->dx = dx;
    e->dDepth = 0.0f;
    for (float& c : e->dColour) c = 0.0f;
    pushEvent(layer, firstRow, e, nullptr);
    if (endRow < layer->bandCount) pushEvent(layer, endRow, nullptr, e);
    return e;
  }

  static void pushEvent(RenderLayer* layer, int32_t row, RasterEdge* start, RasterEdge* end) {
    auto* event = allocRenderRecord<BandEvent>();
    event->next = layer->bandEvents[row];
    event->startEdges = start;
    event->endEdges = end;
    layer->bandEvents[row] = event;
  }

  // Starts the raster stage for every layer of the frame, with an empty row (its arrays come from
  // this frame's span pool).
  void startRaster() {
    lists_[0] = lists_[1] = RowSpanList{};
    enterSpanPoolMode();
    for (RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) ASSERT_TRUE(startLayerRaster(layer));
  }

  using Row = std::vector<RowSpan>;

  // One output row of the layer, composited behind the row so far, as composeFrame does it.
  void rasterLayerInto(RenderLayer* layer) {
    RowComposite composite = beginRowComposite(rowList_, spare_);
    rasterLayerRow(layer, composite);
    if (endRowComposite(composite)) std::swap(rowList_, spare_);
  }
  Row currentRow() const { return rowOf(*rowList_); }
  static Row rowOf(const RowSpanList& list) {
    Row row;
    for (const RowChunk* c = list.first; c; c = c->next) row.insert(row.end(), c->spans, c->spans + c->count);
    return row;
  }

  // One output row of every layer, front first, into an empty row.
  Row rasterRow() {
    emptyRowList(rowList_);
    for (RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) rasterLayerInto(layer);
    return currentRow();
  }

  struct Piece {
    int32_t length;
    float colour[4];  // left colour
  };
  static std::vector<Piece> pieces(const Row& row) {
    std::vector<Piece> out;
    for (const RowSpan& r : row) {
      Piece p{r.length, {}};
      for (int c = 0; c < 4; ++c) p.colour[c] = r.leftColour[c];
      out.push_back(p);
    }
    return out;
  }

  // The row's left colour at x (1/256 pixel).
  static const float* colourAt(const Row& row, int32_t x) {
    for (const RowSpan& r : row) {
      if (x < r.length) return r.leftColour;
      x -= r.length;
    }
    return nullptr;
  }

  std::vector<unsigned char> arena_;
  RowSpanList lists_[2] = {};
  RowSpanList* rowList_ = &lists_[0];
  RowSpanList* spare_ = &lists_[1];
};

}  // namespace mb::test
