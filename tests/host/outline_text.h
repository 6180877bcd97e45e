// A compact text of an outline for comparisons in tests:
// "cap N | P (x,y) ... | L start-end ... | C start~control>end ... | adv A".
#pragma once

#include <sstream>
#include <string>

#include "render/outline.h"

namespace mb::test {

inline std::string outlineText(const OutlineGeometry* o) {
  if (!o) return "none";
  std::ostringstream s;
  s << "cap " << o->pointCapacity << " | P";
  for (int32_t i = 0; i < o->pointCount; ++i) s << " (" << o->points[i].x << "," << o->points[i].y << ")";
  s << " | L";
  for (int32_t i = 0; i < o->lineCount; ++i) s << " " << o->lines[i].startPoint << "-" << o->lines[i].endPoint;
  s << " | C";
  for (int32_t i = 0; i < o->curveCount; ++i) {
    s << " " << o->curves[i].startPoint << "~" << o->curves[i].controlPoint << ">" << o->curves[i].endPoint;
  }
  s << " | adv " << o->advance;
  return s.str();
}

}  // namespace mb::test
