// libFuzzer target for the native glyph-outline conversion. The first byte chooses the direction
// (bit 0 set: keep), the rest is the buffer as the system would deliver it. Every outline that
// comes back must be complete: indices within the points, every edge set.
#include <cstdint>
#include <cstdlib>

#include "base/alloc_tree.h"
#include "host/glyph_outline.h"
#include "render/outline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu) return 0;
  const bool keepDirection = (data[0] & 1) != 0;
  mb::AllocNode* root = mb::allocNodeCreate();
  if (!root) return 0;
  mb::AllocNode* node = mb::convertNativeGlyph(root, data + 1, static_cast<uint32_t>(size - 1), 0.5f, keepDirection);
  if (const mb::OutlineGeometry* o = mb::outlineOf(node)) {
    if (o->pointCount > o->pointCapacity) std::abort();
    for (int32_t i = 0; i < o->lineCount; ++i) {
      const mb::OutlineLine& l = o->lines[i];
      if (l.startPoint >= o->pointCount || l.endPoint >= o->pointCount || l.startPoint == l.endPoint) std::abort();
    }
    for (int32_t i = 0; i < o->curveCount; ++i) {
      const mb::OutlineCurve& c = o->curves[i];
      if (c.startPoint >= o->pointCount || c.endPoint >= o->pointCount || c.controlPoint >= o->pointCount ||
          c.startPoint == c.endPoint) {
        std::abort();
      }
    }
  }
  mb::allocNodeFree(root);
  return 0;
}
