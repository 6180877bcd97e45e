#include "tools/outline_library/outline_contours.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mb::test {

namespace {

constexpr int kPiecesPerCurve = 16;
constexpr int kScanLines = 256;

struct Vec {
  double x;
  double y;
};

struct Piece {
  Vec a;
  Vec b;
  int contour;
};

struct Edge {
  int start;
  int control;  // -1 for a line
  int end;
};

std::vector<Vec> flatten(const Contour& contour) {
  std::vector<Vec> polygon;
  for (const ContourSegment& s : contour) {
    polygon.push_back({s.start.x, s.start.y});
    if (!s.curve) continue;
    for (int i = 1; i < kPiecesPerCurve; ++i) {
      const double t = static_cast<double>(i) / kPiecesPerCurve;
      const double u = 1.0 - t;
      polygon.push_back({u * u * s.start.x + 2.0 * u * t * s.control.x + t * t * s.end.x,
                         u * u * s.start.y + 2.0 * u * t * s.control.y + t * t * s.end.y});
    }
  }
  return polygon;
}

double doubleSignedArea(const std::vector<Vec>& polygon) {
  double sum = 0.0;
  for (size_t i = 0, n = polygon.size(); i < n; ++i) {
    const Vec& p = polygon[i];
    const Vec& q = polygon[(i + 1) % n];
    sum += p.x * q.y - q.x * p.y;
  }
  return sum;
}

double orient(const Vec& a, const Vec& b, const Vec& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool opposite(double u, double v) { return (u > 0.0 && v < 0.0) || (u < 0.0 && v > 0.0); }

bool properlyCross(const Piece& p, const Piece& q) {
  return opposite(orient(p.a, p.b, q.a), orient(p.a, p.b, q.b)) &&
         opposite(orient(q.a, q.b, p.a), orient(q.a, q.b, p.b));
}

bool onSegment(const Vec& p, const Vec& a, const Vec& b) {
  if (std::fabs(orient(a, b, p)) > 1e-12) return false;
  return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y) &&
         p.y <= std::max(a.y, b.y);
}

// Even-odd test of p against the closed polygon; *onBoundary when p lies on one of its sides.
bool inside(const Vec& p, const std::vector<Vec>& polygon, bool* onBoundary) {
  bool in = false;
  *onBoundary = false;
  for (size_t i = 0, n = polygon.size(); i < n; ++i) {
    const Vec& a = polygon[i];
    const Vec& b = polygon[(i + 1) % n];
    if (onSegment(p, a, b)) *onBoundary = true;
    if ((a.y <= p.y) != (b.y <= p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

template <typename... Args>
std::string format(const char* pattern, Args... args) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, args...);
  return text;
}

std::string firstCrossing(const std::vector<Piece>& pieces) {
  std::vector<size_t> order(pieces.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto minX = [&](size_t i) { return std::min(pieces[i].a.x, pieces[i].b.x); };
  std::sort(order.begin(), order.end(), [&](size_t i, size_t j) { return minX(i) < minX(j); });
  for (size_t i = 0; i < order.size(); ++i) {
    const Piece& p = pieces[order[i]];
    const double right = std::max(p.a.x, p.b.x);
    for (size_t j = i + 1; j < order.size() && minX(order[j]) <= right; ++j) {
      const Piece& q = pieces[order[j]];
      if (!properlyCross(p, q)) continue;
      const int first = std::min(p.contour, q.contour);
      const int second = std::max(p.contour, q.contour);
      if (first == second) return format("contour %d crosses itself near (%.3f, %.3f)", first, p.a.x, p.a.y);
      return format("contours %d and %d cross near (%.3f, %.3f)", first, second, p.a.x, p.a.y);
    }
  }
  return {};
}

// Along scan lines the winding number, summed from the left, must stay 0 (outside) or -1 (filled).
std::string windingProblem(const std::vector<Piece>& pieces) {
  double low = pieces.front().a.y, high = low;
  for (const Piece& p : pieces) {
    low = std::min(low, p.a.y);
    high = std::max(high, p.a.y);
  }
  std::vector<std::pair<double, int>> crossings;
  for (int k = 0; k < kScanLines; ++k) {
    const double y = low + (high - low) * (k + 0.5) / kScanLines;
    crossings.clear();
    for (const Piece& p : pieces) {
      if ((p.a.y <= y) == (p.b.y <= y)) continue;
      const double x = p.a.x + (y - p.a.y) * (p.b.x - p.a.x) / (p.b.y - p.a.y);
      crossings.push_back({x, p.b.y > p.a.y ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (const auto& [x, up] : crossings) {
      winding -= up;
      if (winding != 0 && winding != -1)
        return format("winding number %d right of (%.3f, %.3f): contours overlap", winding, x, y);
    }
  }
  return {};
}

}  // namespace

bool outlineContours(const OutlineGeometry& outline, std::vector<Contour>* contours, std::string* error) {
  const int n = outline.pointCount;
  std::vector<Edge> edges;
  for (int32_t i = 0; i < outline.lineCount; ++i)
    edges.push_back({outline.lines[i].startPoint, -1, outline.lines[i].endPoint});
  for (int32_t i = 0; i < outline.curveCount; ++i) {
    const OutlineCurve& c = outline.curves[i];
    edges.push_back({c.startPoint, c.controlPoint, c.endPoint});
  }
  std::vector<std::vector<int>> leaving(static_cast<size_t>(std::max(n, 0)));
  std::vector<int> entering(leaving.size(), 0);
  for (size_t e = 0; e < edges.size(); ++e) {
    const Edge& edge = edges[e];
    if (edge.start >= n || edge.end >= n || edge.control >= n) {
      *error = "edge " + std::to_string(e) + " uses a point index not below pointCount " + std::to_string(n);
      return false;
    }
    leaving[edge.start].push_back(static_cast<int>(e));
    ++entering[edge.end];
  }
  for (size_t p = 0; p < leaving.size(); ++p) {
    if (static_cast<int>(leaving[p].size()) != entering[p]) {
      *error = "point " + std::to_string(p) + " is entered " + std::to_string(entering[p]) + " times and left " +
               std::to_string(leaving[p].size()) + " times: the edges do not close";
      return false;
    }
  }
  std::vector<bool> used(edges.size(), false);
  contours->clear();
  for (size_t first = 0; first < edges.size(); ++first) {
    if (used[first]) continue;
    Contour contour;
    int e = static_cast<int>(first);
    for (;;) {
      used[e] = true;
      const Edge& edge = edges[e];
      const OutlinePoint control = edge.control >= 0 ? outline.points[edge.control] : OutlinePoint{0.0f, 0.0f};
      contour.push_back({outline.points[edge.start], control, outline.points[edge.end], edge.control >= 0});
      if (edge.end == edges[first].start) break;
      const auto& next = leaving[edge.end];
      auto unused = std::find_if(next.begin(), next.end(), [&](int k) { return !used[k]; });
      if (unused == next.end()) {  // cannot happen when every point is entered as often as it is left
        *error = "the contour from edge " + std::to_string(first) + " does not close";
        return false;
      }
      e = *unused;
    }
    contours->push_back(std::move(contour));
  }
  return true;
}

std::string contourProblems(const std::vector<Contour>& contours) {
  std::vector<std::vector<Vec>> polygons;
  std::vector<Piece> pieces;
  for (size_t c = 0; c < contours.size(); ++c) {
    polygons.push_back(flatten(contours[c]));
    const std::vector<Vec>& polygon = polygons.back();
    if (polygon.size() < 3 || doubleSignedArea(polygon) == 0.0)
      return "contour " + std::to_string(c) + " encloses no area";
    for (size_t i = 0, n = polygon.size(); i < n; ++i)
      pieces.push_back({polygon[i], polygon[(i + 1) % n], static_cast<int>(c)});
  }
  if (pieces.empty()) return {};
  if (std::string crossing = firstCrossing(pieces); !crossing.empty()) return crossing;

  for (size_t c = 0; c < polygons.size(); ++c) {
    int depth = 0;
    for (size_t other = 0; other < polygons.size(); ++other) {
      if (other == c) continue;
      // The midpoint of the first side that does not lie on the other contour decides.
      const std::vector<Vec>& polygon = polygons[c];
      for (size_t i = 0, n = polygon.size(); i < n; ++i) {
        const Vec mid{(polygon[i].x + polygon[(i + 1) % n].x) * 0.5, (polygon[i].y + polygon[(i + 1) % n].y) * 0.5};
        bool onBoundary = false;
        const bool in = inside(mid, polygons[other], &onBoundary);
        if (onBoundary) continue;
        depth += in ? 1 : 0;
        break;
      }
    }
    const bool clockwise = doubleSignedArea(polygons[c]) < 0.0;
    if (clockwise != (depth % 2 == 0)) {
      return "contour " + std::to_string(c) + " runs " + (clockwise ? "clockwise" : "counter-clockwise") + " inside " +
             std::to_string(depth) + " other contour(s); " +
             (depth % 2 == 0 ? "an outer boundary must run clockwise (y up)" : "a hole must run counter-clockwise");
    }
  }
  return windingProblem(pieces);
}

}  // namespace mb::test
