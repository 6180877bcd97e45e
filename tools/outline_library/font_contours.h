// Glyph outlines of TrueType fonts as contours in em units, checked for the toggling fill.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/outline_library/outline_contours.h"

namespace mb::outline_tool {

// The contours of a glyph outline in font units, divided by unitsPerEm (y up). An off-curve point
// between two off-curve points implies an on-curve point halfway; it is computed in float, so it
// keeps the half unit that FreeType's integer decomposition would round away. A contour may start
// off-curve. Contours of fewer than three points and edges of zero length are dropped; a curve whose
// control point coincides with an end is the straight line it is. False with a message when the
// outline has a cubic (PostScript) point.
bool contoursFromOutline(const FT_Outline& outline, int unitsPerEm, std::vector<test::Contour>* contours,
                         std::string* error);

struct FontGlyph {
  float advance;  // em units
  std::vector<test::Contour> contours;
};

// Opens a font file for conversion; null with a message when it cannot be opened or is not a
// TrueType font with quadratic outlines (CFF and Type 1 outlines are cubic).
FT_Face openTrueTypeFont(FT_Library library, const std::string& path, std::string* error);

// The glyph of the character `code`, loaded unscaled and unhinted, converted and checked with
// contourProblems. False with a message naming the character when the font has no glyph for it,
// the outline is cubic or the contours are not fit for the fill.
bool loadFontGlyph(FT_Face face, uint32_t code, FontGlyph* glyph, std::string* error);

}  // namespace mb::outline_tool
