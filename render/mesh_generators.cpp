#include "render/mesh_generators.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "render/mesh_transforms.h"
#include "render/scene.h"

// Counts and coordinates mix int and float throughout; keep every conversion visible.
#pragma GCC diagnostic warning "-Wconversion"

namespace mb {

namespace {

constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();

// newMeshGeometry for counts computed in 64 bits; null when any of them does not fit.
MeshGeometry* newMesh(AllocNode* container, int64_t vertices, int64_t edges, int64_t faces, int64_t planes) {
  if (vertices > kMaxCount || edges > kMaxCount || faces > kMaxCount || planes > kMaxCount) return nullptr;
  return newMeshGeometry(container, static_cast<int32_t>(vertices), static_cast<int32_t>(edges),
                         static_cast<int32_t>(faces), static_cast<int32_t>(planes));
}

void setVertex(MeshVertex& v, float x, float y, float z, int32_t material) {
  v.x = x;
  v.y = y;
  v.z = z;
  v.materialIndex = material;
}

void setEdge(MeshEdge& e, int32_t start, int32_t end, int32_t faceA, int32_t faceB) {
  e.startVertex = start;
  e.endVertex = end;
  e.faceA = faceA;
  e.faceB = faceB;
}

// Face records of a planar mesh: all on plane 0, material 0.
void setPlanarFaces(MeshGeometry* mesh) {
  for (int32_t f = 0; f < mesh->faceCount; ++f) {
    mesh->faces[f].planeIndex = 0;
    mesh->faces[f].materialIndex = 0;
  }
}

// Writes points first..first+n-1 of a circle of radius rho with n points turning by sigma: point k
// at angle t = k*s, where the step s is rounded to single precision and k*s is taken in double,
// lies at (-rho sin t, rho cos t, 0), each coordinate rounded once from double.
void setCircle(MeshGeometry* mesh, int32_t first, int32_t n, float rho, int sigma, int32_t material) {
  const float step = static_cast<float>(sigma * (2.0 * std::numbers::pi / n));
  for (int32_t k = 0; k < n; ++k) {
    const double t = static_cast<double>(k) * static_cast<double>(step);
    setVertex(mesh->vertices[first + k], static_cast<float>(-static_cast<double>(rho) * std::sin(t)),
              static_cast<float>(static_cast<double>(rho) * std::cos(t)), 0.0f, material);
  }
}

// The four-vertex outline shared by the diamond and the rectangles: counter-clockwise, face 0 on
// the left of every edge.
void setQuadEdges(MeshGeometry* mesh) {
  for (int32_t k = 0; k < 4; ++k) setEdge(mesh->edges[k], k, (k + 1) % 4, -1, 0);
}

MeshGeometry* finish(MeshGeometry* mesh) {
  computeMeshNormals(mesh);
  return mesh;
}

}  // namespace

MeshGeometry* buildSplitDiscMesh(AllocNode* container, PointCount count, float radius) {
  const int32_t n = count.value;
  if (n < 2) return nullptr;
  MeshGeometry* mesh = newMesh(container, int64_t{n} + 4, int64_t{n} + 6, 3, 1);
  if (!mesh) return nullptr;
  setCircle(mesh, 0, n, radius, +1, 1);
  const float h = radius / 16.0f;
  setVertex(mesh->vertices[n], 0.0f, h, 0.0f, 0);
  setVertex(mesh->vertices[n + 1], -h, 0.0f, 0.0f, 0);
  setVertex(mesh->vertices[n + 2], 0.0f, -h, 0.0f, 0);
  setVertex(mesh->vertices[n + 3], h, 0.0f, 0.0f, 0);
  const int32_t half = n / 2;
  for (int32_t k = 0; k < n; ++k) setEdge(mesh->edges[k], k, (k + 1) % n, -1, k < half ? 0 : 1);
  MeshEdge* e = mesh->edges + n;
  setEdge(e[0], 0, n, 0, 1);
  setEdge(e[1], n, n + 1, 0, 2);
  setEdge(e[2], n + 1, n + 2, 0, 2);
  setEdge(e[3], n + 2, half, 0, 1);
  setEdge(e[4], n + 2, n + 3, 1, 2);
  setEdge(e[5], n + 3, n, 1, 2);
  setPlanarFaces(mesh);
  return finish(mesh);
}

MeshGeometry* buildDiscMesh(AllocNode* container, float radius, PointCount count) {
  const int32_t n = count.value;
  if (n < 3) return nullptr;
  MeshGeometry* mesh = newMesh(container, int64_t{n} + 1, 2 * int64_t{n}, n, 1);
  if (!mesh) return nullptr;
  setVertex(mesh->vertices[0], 0.0f, 0.0f, 0.0f, 0);
  setCircle(mesh, 1, n, radius, +1, 1);
  for (int32_t k = 0; k < n; ++k) {
    setEdge(mesh->edges[k], 0, k + 1, k == 0 ? n - 1 : k - 1, k);
    setEdge(mesh->edges[n + k], k + 1, k + 1 == n ? 1 : k + 2, -1, k);
  }
  setPlanarFaces(mesh);
  return finish(mesh);
}

MeshGeometry* buildRingMesh(AllocNode* container, float innerRadius, float outerRadius, PointCount count) {
  const int32_t n = count.value;
  if (n < 3) return nullptr;
  MeshGeometry* mesh = newMesh(container, 2 * int64_t{n}, 2 * int64_t{n}, 1, 1);
  if (!mesh) return nullptr;
  setCircle(mesh, 0, n, outerRadius, -1, 0);
  setCircle(mesh, n, n, innerRadius, -1, 0);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t next = (k + 1) % n;
    setEdge(mesh->edges[k], k, next, 0, -1);
    setEdge(mesh->edges[n + k], n + k, n + next, -1, 0);
  }
  setPlanarFaces(mesh);
  return finish(mesh);
}

MeshGeometry* buildDoubleRingMesh(AllocNode* container, float innerRadius, float middleRadius, float outerRadius,
                                  PointCount count) {
  const int32_t n = count.value;
  if (n < 3) return nullptr;
  MeshGeometry* mesh = newMesh(container, 3 * int64_t{n}, 5 * int64_t{n}, 2 * int64_t{n}, 1);
  if (!mesh) return nullptr;
  setCircle(mesh, 0, n, outerRadius, -1, 1);
  setCircle(mesh, n, n, middleRadius, -1, 0);
  setCircle(mesh, 2 * n, n, innerRadius, -1, 1);
  // Five edges per point k: outer, middle and inner circle, outer and inner spoke.
  for (int32_t k = 0; k < n; ++k) {
    const int32_t next = (k + 1) % n;
    const int32_t before = k == 0 ? n - 1 : k - 1;
    MeshEdge* e = mesh->edges + 5 * k;
    setEdge(e[0], k, next, k, -1);
    setEdge(e[1], n + k, n + next, n + k, k);
    setEdge(e[2], 2 * n + k, 2 * n + next, -1, n + k);
    setEdge(e[3], k, n + k, before, k);
    setEdge(e[4], n + k, 2 * n + k, n + before, n + k);
  }
  setPlanarFaces(mesh);
  return finish(mesh);
}

MeshGeometry* buildStarMesh(AllocNode* container, float tipX, float tipY, float corner) {
  MeshGeometry* mesh = newMesh(container, 9, 16, 8, 1);
  if (!mesh) return nullptr;
  const float e = corner;
  const float points[8][2] = {{0.0f, tipY},  {e, e},   {tipX, 0.0f},  {e, -e},
                              {0.0f, -tipY}, {-e, -e}, {-tipX, 0.0f}, {-e, e}};
  for (int32_t k = 0; k < 8; ++k) setVertex(mesh->vertices[k], points[k][0], points[k][1], 0.0f, 1);
  setVertex(mesh->vertices[8], 0.0f, 0.0f, 0.0f, 0);
  for (int32_t k = 0; k < 8; ++k) {
    setEdge(mesh->edges[k], k, (k + 1) % 8, k, -1);
    setEdge(mesh->edges[8 + k], k, 8, k == 0 ? 7 : k - 1, k);
  }
  setPlanarFaces(mesh);
  return finish(mesh);
}

MeshGeometry* buildBoxMesh(AllocNode* container, float width, float height, float depth) {
  MeshGeometry* mesh = newMesh(container, 8, 12, 6, 6);
  if (!mesh) return nullptr;
  const float x = width * 0.5f;
  const float y = height * 0.5f;
  const float z = depth * 0.5f;
  const float corners[8][3] = {{-x, -y, -z}, {x, -y, -z}, {x, y, -z}, {-x, y, -z},
                               {-x, -y, z},  {x, -y, z},  {x, y, z},  {-x, y, z}};
  for (int32_t k = 0; k < 8; ++k) setVertex(mesh->vertices[k], corners[k][0], corners[k][1], corners[k][2], 0);
  // Faces: 0 front (z = -d/2, towards the viewer), 1 back, 2 bottom, 3 right, 4 top, 5 left.
  const int32_t edges[12][4] = {{0, 1, 2, 0}, {1, 2, 3, 0}, {2, 3, 4, 0}, {3, 0, 5, 0}, {4, 5, 1, 2}, {5, 6, 1, 3},
                                {6, 7, 1, 4}, {7, 4, 1, 5}, {0, 4, 5, 2}, {1, 5, 2, 3}, {2, 6, 3, 4}, {3, 7, 4, 5}};
  for (int32_t k = 0; k < 12; ++k) setEdge(mesh->edges[k], edges[k][0], edges[k][1], edges[k][2], edges[k][3]);
  for (int32_t f = 0; f < 6; ++f) {
    mesh->faces[f].planeIndex = f;
    mesh->faces[f].materialIndex = 0;
  }
  return finish(mesh);
}

MeshGeometry* buildGridMesh(AllocNode* container, float width, float height, CellCount cellsX, CellCount cellsY) {
  const int32_t nx = cellsX.value;
  const int32_t ny = cellsY.value;
  if (nx < 1 || ny < 1) return nullptr;
  const int64_t vertexCount = (int64_t{nx} + 1) * (int64_t{ny} + 1);
  const int64_t edgeCount = 2 * int64_t{nx} * ny + nx + ny;
  MeshGeometry* mesh = newMesh(container, vertexCount, edgeCount, int64_t{nx} * ny, 1);
  if (!mesh) return nullptr;
  const int32_t row = nx + 1;  // vertices per row
  const float cellWidth = width / static_cast<float>(nx);
  const float cellHeight = height / static_cast<float>(ny);
  float y = -height * 0.5f;
  for (int32_t j = 0; j <= ny; ++j) {
    for (int32_t i = 0; i <= nx; ++i) {
      const int32_t v = j * row + i;
      setVertex(mesh->vertices[v], static_cast<float>(i) * cellWidth - width * 0.5f, y, 0.0f, v);
    }
    y += cellHeight;
  }
  MeshEdge* e = mesh->edges;
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      const int32_t f = j * nx + i;
      const int32_t k = j * row + i;
      setEdge(*e++, k, k + 1, j == 0 ? -1 : f - nx, f);
      setEdge(*e++, k, k + row, f, i == 0 ? -1 : f - 1);
    }
    const int32_t k = j * row + nx;
    setEdge(*e++, k, k + row, -1, j * nx + nx - 1);
  }
  for (int32_t i = 0; i < nx; ++i) {
    const int32_t k = ny * row + i;
    setEdge(*e++, k, k + 1, (ny - 1) * nx + i, -1);
  }
  for (int32_t j = 0; j < ny; ++j) {
    for (int32_t i = 0; i < nx; ++i) {
      MeshFace& face = mesh->faces[j * nx + i];
      face.planeIndex = 0;
      face.materialIndex = (j + i) % 2;
    }
  }
  return finish(mesh);
}

MeshGeometry* buildDiamondMesh(AllocNode* container, float width, float height) {
  MeshGeometry* mesh = newMesh(container, 4, 4, 1, 1);
  if (!mesh) return nullptr;
  setVertex(mesh->vertices[0], 0.0f, -height * 0.5f, 0.0f, 0);
  setVertex(mesh->vertices[1], width * 0.5f, 0.0f, 0.0f, 1);
  setVertex(mesh->vertices[2], 0.0f, height * 0.5f, 0.0f, 0);
  setVertex(mesh->vertices[3], -width * 0.5f, 0.0f, 0.0f, 1);
  setQuadEdges(mesh);
  setPlanarFaces(mesh);
  return finish(mesh);
}

MeshGeometry* buildBandRectMesh(AllocNode* container, float width, float height, int32_t m0, int32_t m1, int32_t m2,
                                int32_t m3, int32_t m4, int32_t m5) {
  MeshGeometry* mesh = newMesh(container, 6, 7, 2, 1);
  if (!mesh) return nullptr;
  const float x = width * 0.5f;
  const float y = height * 0.5f;
  setVertex(mesh->vertices[0], -x, -y, 0.0f, m0);
  setVertex(mesh->vertices[1], x, -y, 0.0f, m1);
  setVertex(mesh->vertices[2], x, 0.0f, 0.0f, m2);
  setVertex(mesh->vertices[3], x, y, 0.0f, m3);
  setVertex(mesh->vertices[4], -x, y, 0.0f, m4);
  setVertex(mesh->vertices[5], -x, 0.0f, 0.0f, m5);
  // Face 0 is the lower half, face 1 the upper half; edge 6 runs between them, right to left.
  const int32_t edges[7][4] = {{0, 1, -1, 0}, {1, 2, -1, 0}, {2, 3, -1, 1}, {3, 4, -1, 1},
                               {4, 5, -1, 1}, {5, 0, -1, 0}, {2, 5, 1, 0}};
  for (int32_t k = 0; k < 7; ++k) setEdge(mesh->edges[k], edges[k][0], edges[k][1], edges[k][2], edges[k][3]);
  setPlanarFaces(mesh);
  return finish(mesh);
}

MeshGeometry* buildGradientRectMesh(AllocNode* container, float width, float height, int32_t m0, int32_t m1, int32_t m2,
                                    int32_t m3) {
  MeshGeometry* mesh = newMesh(container, 4, 4, 1, 1);
  if (!mesh) return nullptr;
  const float x = width * 0.5f;
  const float y = height * 0.5f;
  setVertex(mesh->vertices[0], -x, -y, 0.0f, m0);
  setVertex(mesh->vertices[1], x, -y, 0.0f, m1);
  setVertex(mesh->vertices[2], x, y, 0.0f, m2);
  setVertex(mesh->vertices[3], -x, y, 0.0f, m3);
  setQuadEdges(mesh);
  setPlanarFaces(mesh);
  return finish(mesh);
}

MeshGeometry* buildRectMesh(AllocNode* container, float width, float height) {
  return buildGradientRectMesh(container, width, height, 0, 0, 0, 0);
}

}  // namespace mb
