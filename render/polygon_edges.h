// Shared steps of the mesh and outline emitters: merging vertices on one sample row, making the
// straight edge between two vertices and hanging the vertices' chains on band events.
#pragma once

#include <cstdint>

#include "render/geometry.h"

namespace mb {

// The vertex that v has been merged into (v itself when it is a representative).
ScreenVertex* vertexRepresentative(ScreenVertex* v);

// Merges two vertices on the same row: s's representative joins e's, and its start and end chains
// go in front of those of e's representative.
void mergeVertices(ScreenVertex* s, ScreenVertex* e);

// The edge from top to bottom (top.row < bottom.row) with x, depth and, when smooth, colour on
// top's first row, and slopes when it covers two rows or more. Null when the arena is full.
// Polygons and code are the caller's.
RasterEdge* makeEdge(const ViewGeometry& view, const ScreenVertex& top, const ScreenVertex& bottom, bool smooth);

// Pushes edge at the head of the start chain of top's representative and of the end chain of
// bottom's.
void linkEdge(RasterEdge* edge, ScreenVertex* top, ScreenVertex* bottom);

// One band event per vertex with chains and a row below bandCount; vertices lie stride bytes
// apart. False when the arena is full.
bool pushVertexEvents(RenderLayer* layer, ScreenVertex* first, int32_t count, size_t stride);

}  // namespace mb
