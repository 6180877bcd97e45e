#include "host/glyph_outline.h"

#include "render/outline.h"

namespace mb {

namespace {

// Outline points are addressed by 16-bit indices.
constexpr int32_t kMaxOutlinePoints = 65536;

uint16_t readU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t readU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

struct Point {
  float x;
  float y;
};

Point readPoint(const uint8_t* p) {
  NativeFixedPoint fixed{static_cast<int32_t>(readU32(p)), static_cast<int32_t>(readU32(p + 4))};
  Point point;
  convertFixedPoint(fixed, &point.x, &point.y);
  return point;
}

Point midpoint(Point a, Point b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// First pass: counts the points each pass adds and the segments that are taken. A segment is
// taken unless its end point equals the current point.
class CountingPass {
 public:
  int32_t point(Point) {
    ++points_;
    return 0;
  }
  bool line(Point from, int32_t, Point to, int32_t) {
    if (from.x == to.x && from.y == to.y) return false;
    ++lines_;
    return true;
  }
  bool curve(Point from, int32_t, int32_t, Point to, int32_t) {
    if (from.x == to.x && from.y == to.y) return false;
    ++curves_;
    return true;
  }
  bool overflowed() const { return points_ > kMaxOutlinePoints; }

  int32_t points_ = 0;
  int32_t lines_ = 0;
  int32_t curves_ = 0;
};

// Second pass: adds the points to the outline and stores the segments. A segment is taken unless
// its end point's index equals the current point's. Every index is checked against what the first
// pass counted, so a disagreement fails the outline instead of writing outside it.
class FillingPass {
 public:
  FillingPass(AllocNode* node, const OutlineGeometry* outline, bool keepDirection)
      : node_(node), outline_(outline), keepDirection_(keepDirection) {}

  int32_t point(Point p) {
    int32_t index = addOutlinePoint(node_, p.x, p.y);
    if (index < 0) failed_ = true;
    return index;
  }
  bool line(Point, int32_t from, Point, int32_t to) {
    if (from == to) return false;
    if (failed_ || lines_ >= outline_->lineCount) {
      failed_ = true;
      return true;
    }
    if (keepDirection_) {
      setOutlineLine(node_, lines_++, from, to);
    } else {
      setOutlineLine(node_, lines_++, to, from);
    }
    return true;
  }
  bool curve(Point, int32_t from, int32_t control, Point, int32_t to) {
    if (from == to) return false;
    if (failed_ || curves_ >= outline_->curveCount) {
      failed_ = true;
      return true;
    }
    if (keepDirection_) {
      setOutlineCurve(node_, curves_++, from, control, to);
    } else {
      setOutlineCurve(node_, curves_++, to, control, from);
    }
    return true;
  }
  bool complete() const { return !failed_ && lines_ == outline_->lineCount && curves_ == outline_->curveCount; }

 private:
  AllocNode* node_;
  const OutlineGeometry* outline_;
  bool keepDirection_;
  int32_t lines_ = 0;
  int32_t curves_ = 0;
  bool failed_ = false;
};

// Checks the layout of the whole buffer: contour sizes within the buffer and covering at least
// their header, curve records and their points within their contour. Nothing else is read by the
// passes, so they need no checks of their own.
bool nativeGlyphIsWellFormed(const uint8_t* data, uint32_t size) {
  uint32_t offset = 0;
  while (offset < size) {
    if (size - offset < kNativeContourHeaderSize) return false;
    uint32_t contourSize = readU32(data + offset);
    if (contourSize < kNativeContourHeaderSize || contourSize > size - offset) return false;
    uint32_t end = offset + contourSize;
    uint32_t record = offset + kNativeContourHeaderSize;
    while (record < end) {
      if (end - record < kNativeCurveHeaderSize) return false;
      uint32_t pointBytes = static_cast<uint32_t>(readU16(data + record + 2)) * kNativePointSize;
      if (pointBytes > end - record - kNativeCurveHeaderSize) return false;
      record += kNativeCurveHeaderSize + pointBytes;
    }
    offset = end;
  }
  return true;
}

// Walks a well-formed buffer once, handing every point and every segment to the pass. Both passes
// run this same walk, so they see the same points computed the same way.
template <typename Pass>
void walkNativeGlyph(const uint8_t* data, uint32_t size, Pass& pass) {
  uint32_t offset = 0;
  while (offset < size) {
    uint32_t end = offset + readU32(data + offset);
    Point start = readPoint(data + offset + 8);
    int32_t startIndex = pass.point(start);
    Point current = start;
    int32_t currentIndex = startIndex;
    uint32_t record = offset + kNativeContourHeaderSize;
    while (record < end) {
      uint16_t type = readU16(data + record);
      uint32_t count = readU16(data + record + 2);
      const uint8_t* points = data + record + kNativeCurveHeaderSize;
      record += kNativeCurveHeaderSize + count * kNativePointSize;
      if (count == 0) continue;
      if (type == kNativeLineRecord || (type == kNativeSplineRecord && count == 1)) {
        for (uint32_t i = 0; i < count; ++i) {
          Point to = readPoint(points + i * kNativePointSize);
          int32_t toIndex = pass.point(to);
          if (pass.line(current, currentIndex, to, toIndex)) {
            current = to;
            currentIndex = toIndex;
          }
        }
      } else if (type == kNativeSplineRecord) {
        Point control = readPoint(points);
        int32_t controlIndex = pass.point(control);
        for (uint32_t i = 1; i < count; ++i) {
          Point next = readPoint(points + i * kNativePointSize);
          int32_t nextIndex = pass.point(next);
          Point to = next;
          int32_t toIndex = nextIndex;
          if (i + 1 < count) {
            to = midpoint(control, next);
            toIndex = pass.point(to);
          }
          if (pass.curve(current, currentIndex, controlIndex, to, toIndex)) {
            current = to;
            currentIndex = toIndex;
          }
          control = next;
          controlIndex = nextIndex;
        }
      }
      // Records of any other type are skipped whole.
    }
    pass.line(current, currentIndex, start, startIndex);
    offset = end;
  }
}

}  // namespace

void convertFixedPoint(NativeFixedPoint point, float* x, float* y) {
  constexpr float kScale = 1.0f / 4194304.0f;  // 2^-22
  *x = static_cast<float>(point.x) * kScale;
  *y = static_cast<float>(point.y) * kScale;
}

int32_t convertToFixed(float value) {
  float scaled = value * 65536.0f;
  if (!(scaled > -2147483648.0f)) return scaled != scaled ? 0 : INT32_MIN;
  if (scaled >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(scaled);
}

AllocNode* convertNativeGlyph(AllocNode* container, const uint8_t* data, uint32_t size, float advance,
                              bool keepDirection) {
  if (size > 0 && !data) return nullptr;
  if (!nativeGlyphIsWellFormed(data, size)) return nullptr;

  CountingPass counting;
  walkNativeGlyph(data, size, counting);
  if (counting.overflowed()) return nullptr;

  AllocNode* node = newOutlineGeometry(container, counting.points_, counting.lines_, counting.curves_, advance);
  if (!node) return nullptr;
  FillingPass filling(node, outlineOf(node), keepDirection);
  walkNativeGlyph(data, size, filling);
  if (!filling.complete()) {
    allocNodeFree(node);
    return nullptr;
  }
  return node;
}

}  // namespace mb
