// Checks shared by the mesh tests: the boundary of a face, walked with the face on its left.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "render/scene.h"

namespace mb::test {

// The directed boundary steps of a face: faceB edges forwards, faceA edges backwards.
inline std::vector<std::pair<int32_t, int32_t>> faceBoundary(const MeshGeometry& mesh, int32_t face) {
  std::vector<std::pair<int32_t, int32_t>> steps;
  for (int32_t i = 0; i < mesh.edgeCount; ++i) {
    const MeshEdge& e = mesh.edges[i];
    if (e.faceB == face) steps.emplace_back(e.startVertex, e.endVertex);
    if (e.faceA == face) steps.emplace_back(e.endVertex, e.startVertex);
  }
  return steps;
}

// Whether the boundary closes: every vertex is left as often as it is reached.
inline bool boundaryIsClosed(const MeshGeometry& mesh, int32_t face) {
  std::map<int32_t, int> balance;
  const auto steps = faceBoundary(mesh, face);
  for (const auto& [from, to] : steps) {
    ++balance[from];
    --balance[to];
  }
  for (const auto& [vertex, b] : balance)
    if (b != 0) return false;
  return !steps.empty();
}

// Signed area of the face in the x-y plane (shoelace over its boundary, double): positive for a
// face walked counter-clockwise with y up, as every face of a planar mesh is.
inline double boundaryArea(const MeshGeometry& mesh, int32_t face) {
  double twice = 0.0;
  for (const auto& [from, to] : faceBoundary(mesh, face)) {
    const MeshVertex& a = mesh.vertices[from];
    const MeshVertex& b = mesh.vertices[to];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return twice / 2.0;
}

}  // namespace mb::test
