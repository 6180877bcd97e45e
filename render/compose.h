// The raster stage's frame loop and pixel output: composeFrame (render/renderer.h) produces the
// picture row by row, top to bottom. Each output row starts as an empty span list; every render
// layer, front first, composites its colour behind what the row holds (compositeBehind,
// render/span_list.h); the row is then written through the FrameTarget, whole pixels as runs and
// partial pixels summed with the coverage table.
#pragma once

#include <cstdint>

#include "render/frame_target.h"
#include "render/render_layer.h"
#include "render/span_list.h"

namespace mb {

// A channel value t goes to the writers as the float nearest to t x kOutputScale + kOutputBias
// (computed in double): 0.1 or less gives byte 0, about 0.8471 or more byte 255, and in between a
// step of 3/1024 in t is one step of the byte.
constexpr double kOutputScale = 22369622.0;
constexpr float kOutputBias = 2145246720.0f;  // the float nearest to 2^31 - 0.1 x kOutputScale

float biasedChannel(float t);
// The writers' form of a colour (T, r, g, b); T is dropped.
BiasedRgb biasedColour(const float colour[4]);

// Writes one output row of `width` pixels from the row span list starting at destination: a record
// of exactly one whole pixel as a solid run, longer whole parts as a gradient run from its left
// towards its right colour, and every partial pixel as the coverage-weighted sum of the records
// that share it. Records past `width` pixels are not written.
void writeRow(const RowSpanList& list, uint8_t* destination, const FrameTarget& target, int32_t width);

// The rows of the frame: composites every layer of the frame's layer list into each of the
// `height` rows of `width` pixels and writes them through target, top row first. Writes nothing
// when the layer list is empty. False when the span pool could not hold a row: that row then lacks
// detail (its last piece took the rest), and nothing is written outside the picture.
bool composeFrameRows(const FrameTarget& target, int32_t width, int32_t height);

}  // namespace mb
