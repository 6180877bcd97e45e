// Contours of filled outlines and the checks that make them safe for the toggling fill: no two edges
// cross, and with y up every contour runs clockwise when it lies inside an even number of other
// contours (an outer boundary) and counter-clockwise inside an odd number (a hole). Shared by the
// outline-library generator (on a font's contours) and the library's tests (on the stored records).
#pragma once

#include <string>
#include <vector>

#include "render/outline.h"

namespace mb::test {

// One edge of a contour: a straight line, or a quadratic curve through `control`.
struct ContourSegment {
  OutlinePoint start;
  OutlinePoint control;  // read only for a curve
  OutlinePoint end;
  bool curve;
};

using Contour = std::vector<ContourSegment>;

// The closed contours that an outline's edges form, each edge used once: a walk leaves every point
// by an unused edge that starts there. False with a message when an edge index is not below
// pointCount or the edges do not close (a point entered more or less often than it is left).
bool outlineContours(const OutlineGeometry& outline, std::vector<Contour>* contours, std::string* error);

// Empty when the contours are fit for the toggling fill (see above); otherwise what is wrong, naming
// the contours by their 0-based place in the list. Curves are checked as 16 straight pieces each;
// besides the pairwise crossing test, 256 scan lines across the contours check that the winding
// number never leaves {0, -1} (filled clockwise, nothing counted twice).
std::string contourProblems(const std::vector<Contour>& contours);

}  // namespace mb::test
