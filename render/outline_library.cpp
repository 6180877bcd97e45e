#include "render/outline_library.h"

namespace mb {

namespace {

// A glyph record in one block, as newOutlineGeometry lays it out: the header, then the points, the
// lines and the curves. The header's array pointers point into the record itself, so the compiler
// sets them; an empty array has no member and a null pointer.
template <int32_t kPoints, int32_t kLines, int32_t kCurves>
struct GlyphRecord {
  OutlineGeometry header;
  OutlinePoint points[kPoints];
  OutlineLine lines[kLines];
  OutlineCurve curves[kCurves];
};

template <int32_t kPoints, int32_t kCurves>
struct GlyphRecord<kPoints, 0, kCurves> {
  OutlineGeometry header;
  OutlinePoint points[kPoints];
  OutlineCurve curves[kCurves];
};

template <int32_t kPoints, int32_t kLines>
struct GlyphRecord<kPoints, kLines, 0> {
  OutlineGeometry header;
  OutlinePoint points[kPoints];
  OutlineLine lines[kLines];
};

template <>
struct GlyphRecord<0, 0, 0> {
  OutlineGeometry header;
};

struct OutlineRow {
  int32_t count;
  const OutlineGeometry* const* entries;
};

// The records (kSans0041 and so on) and kRows, written by tools/outline_library.
#include "render/outline_library_glyphs.inc"

static_assert(sizeof kRows / sizeof kRows[0] == kOutlineRowCount);

}  // namespace

int32_t getOutlineRowCount(int32_t row) { return row >= 0 && row < kOutlineRowCount ? kRows[row].count : 0; }

const OutlineGeometry* getOutlineRowEntry(int32_t row, int32_t index) {
  if (index < 0 || index >= getOutlineRowCount(row)) return nullptr;
  return kRows[row].entries[index];
}

}  // namespace mb
