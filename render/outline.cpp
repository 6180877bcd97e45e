#include "render/outline.h"

#include <cstddef>

#include "base/math_tables.h"

namespace mb {

namespace {

constexpr int32_t kMaxOutlinePoints = 65536;   // edge indices are 16 bits
constexpr int32_t kMaxOutlineEdges = 1 << 20;  // keeps the block size far inside 32 bits

}  // namespace

OutlineGeometry* outlineOf(const AllocNode* node) {
  return node ? static_cast<OutlineGeometry*>(allocNodeData(node)) : nullptr;
}

AllocNode* newOutlineGeometry(AllocNode* container, int32_t pointCapacity, int32_t lineCount, int32_t curveCount,
                              float advance) {
  if (!container || pointCapacity < 0 || pointCapacity > kMaxOutlinePoints || lineCount < 0 ||
      lineCount > kMaxOutlineEdges || curveCount < 0 || curveCount > kMaxOutlineEdges)
    return nullptr;
  const size_t pointsAt = sizeof(OutlineGeometry);
  const size_t linesAt = pointsAt + sizeof(OutlinePoint) * static_cast<size_t>(pointCapacity);
  const size_t curvesAt = linesAt + sizeof(OutlineLine) * static_cast<size_t>(lineCount);
  const size_t total = curvesAt + sizeof(OutlineCurve) * static_cast<size_t>(curveCount);

  AllocNode* node = allocNodeCreate();
  if (!node) return nullptr;
  auto* block = static_cast<unsigned char*>(allocNodeAttachBlock(node, 1, static_cast<int32_t>(total)));
  if (!block) {
    allocNodeFree(node);
    return nullptr;
  }
  allocNodeAppendChild(container, node);
  auto* outline = reinterpret_cast<OutlineGeometry*>(block);
  outline->advance = advance;
  outline->pointCapacity = pointCapacity;
  outline->pointCount = 0;
  outline->lineCount = lineCount;
  outline->curveCount = curveCount;
  outline->points = reinterpret_cast<OutlinePoint*>(block + pointsAt);
  outline->lines = reinterpret_cast<OutlineLine*>(block + linesAt);
  outline->curves = reinterpret_cast<OutlineCurve*>(block + curvesAt);
  return node;
}

int32_t addOutlinePoint(AllocNode* node, float x, float y) {
  OutlineGeometry* outline = outlineOf(node);
  if (!outline) return -1;
  for (int32_t i = outline->pointCount - 1; i >= 0; --i) {
    const OutlinePoint& p = outline->points[i];
    if (p.x == x && p.y == y) return i;
  }
  if (outline->pointCount >= outline->pointCapacity) return -1;
  const int32_t index = outline->pointCount++;
  outline->points[index] = OutlinePoint{x, y};
  return index;
}

void setOutlineLine(AllocNode* node, int32_t index, int32_t start, int32_t end) {
  OutlineGeometry* outline = outlineOf(node);
  if (!outline || index < 0 || index >= outline->lineCount) return;
  outline->lines[index] = OutlineLine{static_cast<uint16_t>(end), static_cast<uint16_t>(start)};
}

void setOutlineCurve(AllocNode* node, int32_t index, int32_t start, int32_t control, int32_t end) {
  OutlineGeometry* outline = outlineOf(node);
  if (!outline || index < 0 || index >= outline->curveCount) return;
  outline->curves[index] =
      OutlineCurve{static_cast<uint16_t>(control), static_cast<uint16_t>(start), static_cast<uint16_t>(end)};
}

OutlineGeometry* buildRoundedRectOutline(AllocNode* container, float width, float height, float radius) {
  // Coinciding corner centres would merge points and break the fixed edge indices below.
  if (!(radius > 0.0f) || !(width > 2.0f * radius) || !(height > 2.0f * radius)) return nullptr;
  AllocNode* node = newOutlineGeometry(container, 28, 4, 12, width - 2.0f * radius);
  if (!node) return nullptr;

  const float a = 0.5f * width - radius;
  const float b = 0.5f * height - radius;
  const OutlinePoint centres[4] = {{a, b}, {a, -b}, {-a, -b}, {-a, b}};
  const BinaryAngle step = turnsToAngleWrapped(1.0f / 24.0f);  // one 24th of a turn, clockwise from up
  const float controlRadius = 1.0333f * radius;                // control points lie a little outside

  auto addAt = [node](const OutlinePoint& centre, BinaryAngle direction, float distance) {
    float dx, dy;
    sinCos(direction, &dx, &dy);
    addOutlinePoint(node, centre.x + distance * dx, centre.y + distance * dy);
  };
  for (int32_t i = 0; i < 24; ++i) {
    const int32_t k = i / 6;
    const BinaryAngle direction = static_cast<BinaryAngle>(i) * step;
    if (i % 6 == 0) addAt(centres[(k + 3) % 4], direction, radius);  // end of the previous corner's arc
    addAt(centres[k], direction, (i % 2 == 0) ? radius : controlRadius);
  }
  for (int32_t k = 0; k < 4; ++k) {
    const int32_t first = 7 * k;
    setOutlineLine(node, k, first, first + 1);
    setOutlineCurve(node, 3 * k, first + 1, first + 2, first + 3);
    setOutlineCurve(node, 3 * k + 1, first + 3, first + 4, first + 5);
    setOutlineCurve(node, 3 * k + 2, first + 5, first + 6, (first + 7) % 28);
  }
  return outlineOf(node);
}

bool outlineIsClockwise(AllocNode* node) {
  if (!node) return true;
  bool clockwise = true;
  if (const OutlineGeometry* outline = outlineOf(node); outline && outline->pointCount > 2) {
    const OutlinePoint& p0 = outline->points[0];
    const OutlinePoint& p1 = outline->points[1];
    const OutlinePoint& p2 = outline->points[2];
    const float turn = (p0.x - p1.x) * (p1.y - p2.y) - (p0.y - p1.y) * (p1.x - p2.x);
    clockwise = !(turn > 0.0f);
  }
  allocNodeFree(node);
  return clockwise;
}

}  // namespace mb
