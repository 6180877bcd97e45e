// Span lists: how the raster stage holds the colour of a row.
//
// The raster stage draws the picture row by row. A render layer is sampled in bands, sample rows
// sampleStep pixel rows apart, and a band counts in an output row with the share of the row it
// covers (a vertical box filter). On each band the layer's edges form one list ordered by x. Every
// edge carries a walk code (EdgeCode) that says which polygons open or close where the walk, left to
// right, crosses it; between two neighbouring edges the open polygons, composited front to back by
// depth, give the interval its colour. Positions in x are in 1/256 pixel; the walk compares them as
// x-bits, the bit pattern of the float x + 1.5 * 2^23, which is the integer 0x4B400000 + round(x).
//
// A span list holds a row as span records, left to right: a record covers `length` (1/256 pixel)
// with the colour (T, r, g, b) leftColour at its left end and, when it is longer than one pixel,
// changing linearly to rightColour at its right end; one pixel or less carries leftColour alone. An
// end record (length 0) closes the list. A layer's list sums its bands' intervals, each weighted by
// its band's share. Records come from the span pool (render/arena.h); when the pool runs dry a list
// loses detail but stays closed by its end record.
//
// The row's list gathers the layers front first, each composited behind what the row holds. It is
// a list of row spans (the same pieces without links, in chunks), rebuilt for every layer:
// compositing reads the row so far left to right and writes the row with the layer behind it, so no
// record is split in place or linked. When the pool cannot give a chunk, the last piece of the row
// takes the rest.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "render/render_layer.h"

namespace mb {

// One pixel in 1/256 pixel.
constexpr int32_t kPixelLength = 256;

// Colours are worked on as four-float vectors (SSE2 on both targets): each lane takes the same
// single-precision operations, in the same order, as the channel would alone.
inline __m128 loadColour(const float c[4]) { return _mm_loadu_ps(c); }
inline void storeColour(float c[4], __m128 v) { _mm_storeu_ps(c, v); }

inline void copyColour(float out[4], const float in[4]) { storeColour(out, loadColour(in)); }

// v composited behind u: u's r, g, b + v's r, g, b x u's T, and u's T x v's T.
inline __m128 behind(__m128 u, __m128 v) {
  const __m128 product = _mm_mul_ps(v, _mm_shuffle_ps(u, u, 0));
  return _mm_move_ss(_mm_add_ps(u, product), product);
}

// Returns every record behind r to the span pool; r becomes the list's end record.
void resetSpanList(SpanRecord* r);

// An empty list: an end record with a spare end record behind it. Null, with nothing taken from the
// pool, when the pool cannot give both.
SpanRecord* newSpanList();

// Adds the interval of length (1/256 pixel) starting at span record p, valued w * v0 at its left
// end and, for a long interval, changing linearly to w * v1 at its right end. Returns the record
// at the interval's right end. An interval with nothing open is (w, 0, 0, 0) throughout.
SpanRecord* addIntervalSpans(SpanRecord* p, int32_t length, const float v0[4], const float v1[4], float w,
                             bool nothingOpen);

// One piece of the row span list: as a span record, without the link; rightColour is used only
// when the piece is longer than one pixel.
struct RowSpan {
  float leftColour[4];
  float rightColour[4];
  int32_t length;
};

// The row span list: its pieces left to right in a chain of chunks. Chunks come from the span pool
// and, once taken, go back to a free chain of their own (emptied at enterSpanPoolMode).
constexpr int32_t kRowChunkSpans = 16;
struct RowChunk {
  RowChunk* next;
  int32_t count;
  RowSpan spans[kRowChunkSpans];
};
struct RowSpanList {
  RowChunk* first;
  RowChunk* last;
};

// Adds a piece at the end of the list; false when no chunk is left for it.
bool appendRowSpan(RowSpanList* list, const RowSpan& piece);
// Gives the list's chunks back to the free chain; the list is empty then.
void emptyRowList(RowSpanList* list);

// One layer composited behind a row: the row so far is read from `in` left to right (each chunk
// goes back to the free chain once passed) and the result written to `out`. `held` is the part
// of an input piece still to be composited.
struct RowComposite {
  RowSpanList* in;
  RowSpanList* out;
  int32_t next;  // the next piece of in's first chunk
  bool started;  // a record was composited: `out` is being written
  bool holding;
  SpanRecord held;
};

inline RowComposite beginRowComposite(RowSpanList* in, RowSpanList* out) {
  RowComposite c{};
  c.in = in;
  c.out = out;
  return c;
}

// Composites span record s behind the row at the composite's position, which moves past it.
void compositeBehind(RowComposite& row, SpanRecord* s);

// Ends the layer: the rest of the row is taken over unchanged. True when `out` holds the row now
// (something was composited, and `in` is empty), false when `in` still does.
bool endRowComposite(RowComposite& row);

}  // namespace mb
