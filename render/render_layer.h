// The records between the geometry stage (renderView) and the raster stage (composeFrame).
// Screen units: x in 1/256 pixel (0 at the left border), y in sample rows of the layer's
// sampleStep pixel rows, depth larger in front. Colours are four floats: transmittance T, then
// r, g, b premultiplied by coverage. Everything but ScreenVertex lives in the render arena until
// the next beginRenderFrame; the arena is never cleared, so every field is written explicitly.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace mb {

struct RasterEdge;
struct RasterPolygon;
struct SpanRecord;

constexpr int kSteppingClassCount = 5;

// Stepping classes (index into pendingEdges and activeEdges).
enum SteppingClass : int32_t {
  kStepXDepth = 0,        // flat faces and outlines, perspective
  kStepXDepthColour = 1,  // smooth faces, perspective
  kStepX = 2,             // flat faces and outlines, orthographic
  kStepXColour = 3,       // smooth faces, orthographic; colour edges of kinds 5 and 6
  kStepDisc = 4           // left edges of discs
};

// Edge codes: what the raster stage does with an edge when it inserts it (which polygon edges it
// becomes) and when the walk crosses it (which polygons open or close). A is polygonA, B polygonB.
// The colour variants, kEdgeColourOffset above a plain code, bound smooth polygons: the walk also
// marks the colour cache of every polygon they are the left edge of stale.
enum EdgeCode : int32_t {
  kEdgeALeft = 0,
  kEdgeARight = 1,
  kEdgeALeftBLeft = 2,
  kEdgeARightBLeft = 3,
  kEdgeARightBRight = 4,
  kEdgeColourOffset = 5,
  kEdgeALeftColour = kEdgeALeft + kEdgeColourOffset,
  kEdgeARightColour = kEdgeARight + kEdgeColourOffset,
  kEdgeALeftBLeftColour = kEdgeALeftBLeft + kEdgeColourOffset,
  kEdgeARightBLeftColour = kEdgeARightBLeft + kEdgeColourOffset,
  kEdgeARightBRightColour = kEdgeARightBRight + kEdgeColourOffset,
  kEdgeOutlineLeft = 10,   // toggles A as a left boundary
  kEdgeOutlineRight = 11,  // toggles A as a right boundary
  kEdgeSentinel = 12
};

constexpr int32_t kColourCacheFlat = 0x7FFFFFFF;
constexpr int32_t kColourCacheStale = INT32_MIN;  // 0x80000000

// x-bits: the bit pattern of x + 1.5 * 2^23, which for |x| < 2^22 is 0x4B400000 + round(x).
constexpr float kXBitsBias = 12582912.0f;
constexpr int32_t kLeftBorderBits = 0x4B400000;

// x-bits of x. x is first held within [-2^22, 2^22) so that the bits of far-off (or non-finite)
// positions still order like x and stay within the integer range.
inline int32_t xBitsOf(float x) {
  constexpr float kLow = -4194304.0f, kHigh = 4194303.5f;
  if (!(x >= kLow)) x = kLow;  // also NaN
  if (x > kHigh) x = kHigh;
  return std::bit_cast<int32_t>(x + kXBitsBias);
}

struct BandEvent {
  BandEvent* next;         // next event of the same row
  RasterEdge* startEdges;  // edges starting at this row, through xNext
  RasterEdge* endEdges;    // edges absent from this row on, through endNext
};

// The projected form of a vertex, outline point or curve midpoint (per-shape scratch).
struct ScreenVertex {
  float x;
  float y;
  float depth;
  int32_t row;      // first sample row
  float rowOffset;  // row - y
  float colour[4];  // smooth meshes only
  RasterEdge* startEdges;
  RasterEdge* endEdges;
  ScreenVertex* unionLink;  // the vertex this one was merged into; null for a representative
};

struct RasterPolygon {
  RasterPolygon* listNext;       // geometry stage: self when visible, null when culled; raster: list link
  RasterPolygon** listBackLink;  // null: closed on the current sample row
  RasterEdge* leftEdge;
  RasterEdge* rightEdge;
  int32_t colourCacheX;  // kColourCacheFlat, kColourCacheStale, or the x-bits of the cached colour
  float colour[4];
  union {
    float facing;           // mesh faces and outlines, read by the geometry stage
    float colourSlopes[4];  // smooth polygons, raster stage
  };
};

// Particle squares and discs end after colour.
constexpr size_t kRasterPolygonShortBytes = offsetof(RasterPolygon, colourSlopes);
constexpr size_t kRasterPolygonBytes = sizeof(RasterPolygon);

// One boundary segment between two sample rows. The four forms share this layout and differ in
// how many trailing fields they have (see the sizes below).
struct RasterEdge {
  RasterEdge* xNext;      // start chain while queued; x-ordered list in the raster stage
  RasterEdge* xPrevious;  // x-ordered list
  RasterEdge* endNext;    // end chain; a disc's left edge: its right edge
  int32_t code;           // EdgeCode
  float x;
  int32_t xBits;
  float depth;
  float colour[4];  // edges bounding smooth polygons only
  RasterPolygon* polygonA;
  RasterPolygon* polygonB;
  RasterEdge** stepLink;  // made: the layer's pendingEdges entry, or null (one row only); listed: the link to it
  RasterEdge* stepNext;
  union {
    float dx;       // linear and colour forms: x change per sample row
    float centreX;  // disc form
  };
  union {
    float dDepth;   // linear and colour forms (perspective)
    float radiusX;  // disc form
  };
  union {
    float dColour[4];  // colour form
    struct {
      uint32_t chordPosition;  // disc form: fraction of the vertical diameter, 2^32 = bottom
      uint32_t chordStep;
    };
  };
};

constexpr size_t kRasterEdgeSingleRowBytes = offsetof(RasterEdge, stepNext);
constexpr size_t kRasterEdgeLinearBytes = offsetof(RasterEdge, dColour);
constexpr size_t kRasterEdgeDiscBytes = offsetof(RasterEdge, dColour) + 2 * sizeof(uint32_t);
constexpr size_t kRasterEdgeColourBytes = sizeof(RasterEdge);

struct SpanRecord {
  SpanRecord* next;
  int32_t length;  // 1/256 pixel
  float lengthFloat;
  float leftColour[4];
  float rightColour[4];
  uint8_t slopesValid;
  float slopes[4];  // (leftColour - rightColour) / lengthFloat
};

struct RenderLayer {
  RenderLayer* next;  // the list starts with the newest layer, which lies in front
  float sampleStep;
  int32_t bandCount;       // trunc(height / sampleStep) + 1
  BandEvent** bandEvents;  // bandCount event lists
  float rowAccumulator;    // raster stage
  BandEvent** bandCursor;  // raster stage
  RasterEdge sentinel;     // raster stage; only the single-row fields are used
  RasterEdge* pendingEdges[kSteppingClassCount];
  RasterEdge* activeEdges[kSteppingClassCount];
  SpanRecord* spanHead;
  SpanRecord* spanTail;
};

}  // namespace mb
