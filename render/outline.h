// Outline geometry: a filled two-dimensional outline made of points and directed edges, each edge a
// straight line or a quadratic curve. With y up, outer boundaries run clockwise and holes
// counter-clockwise; the fill relies on that. An outline is one zero-filled block owned by its own
// AllocNode and lives exactly as long as that node.
#pragma once

#include "base/alloc_tree.h"
#include "base/types.h"

namespace mb {

struct OutlinePoint {
  float x;
  float y;
};

struct OutlineLine {
  uint16_t endPoint;
  uint16_t startPoint;
};

struct OutlineCurve {
  uint16_t controlPoint;
  uint16_t startPoint;
  uint16_t endPoint;
};

// The header; the point, line and curve arrays follow it in the same block, in that order.
struct OutlineGeometry {
  float advance;  // horizontal advance width in outline units
  int32_t pointCapacity;
  int32_t pointCount;
  int32_t lineCount;
  int32_t curveCount;
  OutlinePoint* points;
  OutlineLine* lines;
  OutlineCurve* curves;
};

// The record of an outline node (null for a null node or a node without a block).
OutlineGeometry* outlineOf(const AllocNode* node);

// Creates an outline node as the last child of container: counts and advance set, no points yet,
// every edge zero. Null when memory runs out or a count is negative or too large (nothing is left
// behind then).
AllocNode* newOutlineGeometry(AllocNode* container, int32_t pointCapacity, int32_t lineCount, int32_t curveCount,
                              float advance);

// Stores (x, y) once: returns the index of the latest point that compares equal (so 0.0 matches
// -0.0, a NaN never matches), or appends it. Returns -1 when the point array is full.
int32_t addOutlinePoint(AllocNode* node, float x, float y);

// Edge setters; an index outside its array is ignored.
void setOutlineLine(AllocNode* node, int32_t index, int32_t start, int32_t end);
void setOutlineCurve(AllocNode* node, int32_t index, int32_t start, int32_t control, int32_t end);

// A width x height rectangle centred on the origin with corners rounded to radius: 28 points,
// 4 lines, 12 curves (three per corner), advance width - 2 radius, clockwise. Returns the record
// (not its node); null when memory runs out or when the sizes leave no straight side
// (width <= 2 radius or height <= 2 radius, or radius <= 0).
OutlineGeometry* buildRoundedRectOutline(AllocNode* container, float width, float height, float radius);

// Whether the first three points do not turn counter-clockwise (y up): collinear points, fewer
// than three points and a null node count as clockwise. Frees the node (not a null one).
bool outlineIsClockwise(AllocNode* node);

}  // namespace mb
