// Conversion of a glyph outline in the system's native record format into an OutlineGeometry.
//
// The native format is a sequence of contours. Each contour is a 16-byte header (32-bit byte size
// of the contour including the header, 32-bit type, start point) followed by curve records
// (16-bit type, 16-bit point count, that many points). A point is two 16.16 fixed-point values
// x, y in pixels with y up, all little-endian. A line record is a polyline through its points; a
// quadratic spline record holds control points followed by one on-curve end point, with an
// on-curve point implied midway between each two consecutive control points.
//
// The buffer is outside input: every size is checked against it, and a malformed buffer gives no
// outline at all.
#pragma once

#include "base/platform.h"
#include "base/types.h"

namespace mb {

struct AllocNode;

// x = fixed x * 2^-22 and likewise y: 64 pixels become 1.0 outline unit.
void convertFixedPoint(NativeFixedPoint point, float* x, float* y);

// value * 65536 truncated toward zero, as a 16.16 fixed-point value.
int32_t convertToFixed(float value);

// Builds the OutlineGeometry of the native outline data[0 .. size) in container and returns its
// node, or null when the data is malformed, the outline would need more points than 16-bit indices
// can address, or the allocation fails. Empty data gives an outline without points and edges.
// keepDirection false reverses every edge (for fonts whose outlines run counter-clockwise).
AllocNode* convertNativeGlyph(AllocNode* container, const uint8_t* data, uint32_t size, float advance,
                              bool keepDirection);

}  // namespace mb
