// The raster stage's layer side: per frame a layer's raster fields are reset; per output row a
// layer takes its bands (sample rows) with their box-filter weights; per band the x-ordered edge
// list is advanced and walked left to right, and each interval between two edges is coloured
// front to back and added to the layer's span list (render/span_list.h).
#pragma once

#include <cstdint>

#include "render/render_layer.h"
#include "render/span_list.h"

namespace mb {

// Resets the layer's raster fields: accumulator 0, first band, empty lists, the sentinel, and a
// span list of one empty record. After enterSpanPoolMode; false when the span pool is exhausted
// (the layer then draws nothing this frame).
bool startLayerRaster(RenderLayer* layer);

// Adds the layer's contribution to one output row behind what the row already holds.
void rasterLayerRow(RenderLayer* layer, RowComposite& row);

// Brings the x-ordered edge list to the next band: the band's events, the stepping, the sort.
void advanceBand(RenderLayer* layer);

// Walks one band: colours every interval and adds it, weighted w, to the layer's span list; on the
// band that completes the row, composites the layer's records behind the row and keeps, per
// interval, what the band carries (weight carry) into the next row.
void walkBand(RenderLayer* layer, float w, bool rowDone, float carry, RowComposite& row);

// The per-band polygon lists: visible polygons front first, and polygons opened by their right
// boundary (open, not drawn).
struct BandPolygonLists {
  RasterPolygon* depthList = nullptr;
  RasterPolygon* hiddenList = nullptr;
};

// Applies the walk code of edge to its polygons (opening, closing, re-placing them).
void applyWalkCode(BandPolygonLists& lists, RasterEdge* edge);

// Puts the chain first..last (linked through listNext) into the depth list, placed by the depth
// of first's left edge; edge is the edge being crossed.
void insertByDepth(BandPolygonLists& lists, RasterPolygon* first, RasterPolygon* last, RasterEdge* edge);

// The colour (T, r, g, b) at x0 and, for an interval longer than one pixel, at x1 of the interval
// [x0, x1) from the polygons of the depth list, front to back, stopping where T at x0 reaches 0.
void intervalColour(const BandPolygonLists& lists, int32_t x0, int32_t x1, float v0[4], float v1[4]);

}  // namespace mb
