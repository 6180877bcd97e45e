#include "render/text_lines.h"

#include "render/outline.h"
#include "render/scene.h"

namespace mb {

namespace {

float advanceOf(const SceneNode* node) { return static_cast<const OutlineGeometry*>(node->shape->geometry)->advance; }

}  // namespace

bool isGlyphNode(const SceneNode* node) { return node && node->shape && node->shape->geometry; }

float layoutCells(SceneNode* first, int32_t n, float cell, float y) {
  float total = 0.0f;
  int32_t walked = 0;
  for (SceneNode* node = first; node && (n <= 0 || walked < n); node = node->next, ++walked) {
    if (isGlyphNode(node)) {
      node->y = y;
      node->x = total + (cell - advanceOf(node)) * 0.5f;
    }
    total += cell;
  }
  return total;
}

float layoutAdvance(SceneNode* first, int32_t n, float y) {
  float total = 0.0f;
  int32_t walked = 0;
  for (SceneNode* node = first; node && (n <= 0 || walked < n); node = node->next, ++walked) {
    if (!isGlyphNode(node)) continue;
    node->y = y;
    node->x = total;
    total += advanceOf(node);
  }
  return total;
}

}  // namespace mb
