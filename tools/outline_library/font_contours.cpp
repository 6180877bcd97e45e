#include "tools/outline_library/font_contours.h"

#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H

#include <cstdio>
#include <cstring>

namespace mb::outline_tool {

namespace {

struct UnitPoint {
  float x;  // font units
  float y;
  bool on;
};

bool samePoint(const OutlinePoint& a, const OutlinePoint& b) { return a.x == b.x && a.y == b.y; }

class ContourBuilder {
 public:
  explicit ContourBuilder(int unitsPerEm) : scale_(static_cast<float>(unitsPerEm)) {}

  void line(const UnitPoint& a, const UnitPoint& b) { add(em(a), em(a), em(b), false); }
  void curve(const UnitPoint& a, const UnitPoint& control, const UnitPoint& b) { add(em(a), em(control), em(b), true); }
  test::Contour take() { return std::move(contour_); }

 private:
  OutlinePoint em(const UnitPoint& p) const { return {p.x / scale_, p.y / scale_}; }

  void add(const OutlinePoint& start, const OutlinePoint& control, const OutlinePoint& end, bool curve) {
    if (samePoint(start, end)) return;  // no length (a curve from a point back to it encloses nothing)
    if (curve && (samePoint(control, start) || samePoint(control, end))) curve = false;
    contour_.push_back({start, curve ? control : start, end, curve});
  }

  float scale_;
  test::Contour contour_;
};

}  // namespace

bool contoursFromOutline(const FT_Outline& outline, int unitsPerEm, std::vector<test::Contour>* contours,
                         std::string* error) {
  contours->clear();
  for (int i = 0; i < outline.n_points; ++i) {
    if (FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_CUBIC) {
      *error = "the outline has cubic (PostScript) curves; only quadratic TrueType outlines can be converted";
      return false;
    }
  }
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    const int count = last - first + 1;
    if (count < 3) {  // a point or a line encloses nothing
      first = last + 1;
      continue;
    }
    std::vector<UnitPoint> points;
    for (int i = first; i <= last; ++i) {
      points.push_back({static_cast<float>(outline.points[i].x), static_cast<float>(outline.points[i].y),
                        FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON});
    }
    first = last + 1;
    // Start at the first on-curve point; a contour of off-curve points only starts at an implied one.
    size_t start = 0;
    while (start < points.size() && !points[start].on) ++start;
    std::vector<UnitPoint> ring;
    if (start == points.size()) {
      const UnitPoint& a = points.back();
      const UnitPoint& b = points.front();
      ring.push_back({(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, true});
      ring.insert(ring.end(), points.begin(), points.end());
    } else {
      for (size_t i = 0; i < points.size(); ++i) ring.push_back(points[(start + i) % points.size()]);
    }

    ContourBuilder builder(unitsPerEm);
    UnitPoint current = ring.front();
    const UnitPoint* control = nullptr;
    for (size_t i = 1; i <= ring.size(); ++i) {
      const UnitPoint& p = ring[i % ring.size()];  // the last step closes the contour
      if (p.on) {
        if (control)
          builder.curve(current, *control, p);
        else
          builder.line(current, p);
        current = p;
        control = nullptr;
      } else if (control) {
        const UnitPoint mid{(control->x + p.x) * 0.5f, (control->y + p.y) * 0.5f, true};
        builder.curve(current, *control, mid);
        current = mid;
        control = &p;
      } else {
        control = &p;
      }
    }
    test::Contour contour = builder.take();
    if (!contour.empty()) contours->push_back(std::move(contour));
  }
  return true;
}

FT_Face openTrueTypeFont(FT_Library library, const std::string& path, std::string* error) {
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    *error = "cannot open the font " + path;
    return nullptr;
  }
  const char* format = FT_Get_Font_Format(face);
  if (!format || std::strcmp(format, "TrueType") != 0 || !FT_IS_SFNT(face)) {
    *error = path + " is a " + (format ? format : "unknown") +
             " font, not TrueType: only quadratic TrueType outlines can be converted (CFF and Type 1 curves are cubic)";
    FT_Done_Face(face);
    return nullptr;
  }
  return face;
}

bool loadFontGlyph(FT_Face face, uint32_t code, FontGlyph* glyph, std::string* error) {
  char name[64];
  std::snprintf(name, sizeof name, "U+%04X of %s %s", static_cast<unsigned>(code), face->family_name, face->style_name);
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (index == 0) {
    *error = std::string(name) + ": the font has no glyph for it";
    return false;
  }
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    *error = std::string(name) + ": the glyph has no outline";
    return false;
  }
  glyph->advance = static_cast<float>(face->glyph->metrics.horiAdvance) / static_cast<float>(face->units_per_EM);
  std::string problem;
  if (!contoursFromOutline(face->glyph->outline, face->units_per_EM, &glyph->contours, &problem) ||
      !(problem = test::contourProblems(glyph->contours)).empty()) {
    *error = std::string(name) + ": " + problem;
    return false;
  }
  return true;
}

}  // namespace mb::outline_tool
