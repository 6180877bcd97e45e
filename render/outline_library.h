// The built-in outline library: fixed glyph outlines for the texts that the visuals show, grouped
// into numbered rows, each an ordered list of glyphs. Row 0 is a small upright sans-serif font by
// character code 0-128 (0-31 no glyph, 32 and 127 empty outlines of advance 0.333, the yen sign at
// 92, the backslash at 128); row 1 the italic letters a-z; row 2 the logotype "Mirabelune", one
// glyph per letter; rows 3-33 the lines of the settings overlay and the help panel, one glyph per
// character (their Latin characters are the row-0 glyphs). A glyph that several rows use is the same
// record in each.
//
// Static data: usable at any time without set-up, shared by every context, never changed or freed.
// Records have the layout of render/outline.h (one block: header, points, lines, curves), one unit is
// one em, y points up and the baseline is y = 0. The renderer only reads an outline, so a record can
// be the geometry of a filled-outline shape as it stands.
#pragma once

#include <cstdint>

#include "render/outline.h"

namespace mb {

constexpr int32_t kOutlineRowCount = 34;

// The number of entries of a row; 0 for a row outside 0..33.
int32_t getOutlineRowCount(int32_t row);

// Entry `index` (0-based) of the row: a glyph record, or null for no glyph (and for an index
// outside the row).
const OutlineGeometry* getOutlineRowEntry(int32_t row, int32_t index);

}  // namespace mb
