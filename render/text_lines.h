// Rows of glyph nodes: each node of a sibling list holds one character as a filled-outline shape
// (a glyph node: shape and geometry set) or nothing (a character without a glyph). The layouts
// place the nodes of a row one after another along x.
#pragma once

#include <cstdint>

namespace mb {

struct SceneNode;

// Whether the node holds a glyph: a shape with an outline.
bool isGlyphNode(const SceneNode* node);

// The nodes from first along `next`, at most n of them (n <= 0: all), in cells of equal width:
// a glyph node's advance box is centred in its cell at height y; every node walked, glyph or
// not, takes one cell. Returns the width of the cells walked.
float layoutCells(SceneNode* first, int32_t n, float cell, float y);

// The glyph nodes among the first n nodes (n <= 0: all) one after another by their advances, at
// height y; other nodes keep their place and take no room. Returns the sum of the advances.
float layoutAdvance(SceneNode* first, int32_t n, float y);

}  // namespace mb
