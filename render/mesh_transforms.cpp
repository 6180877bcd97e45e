#include "render/mesh_transforms.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "render/outline.h"
#include "render/scene.h"

// Counts and coordinates mix int and float throughout; keep every conversion visible.
#pragma GCC diagnostic warning "-Wconversion"

namespace mb {

namespace {

struct Vec3 {
  float x, y, z;
};

Vec3 position(const MeshVertex& v) { return {v.x, v.y, v.z}; }

bool isZero(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// The length taken in double and rounded once, as normalize3 takes it: no square under- or
// overflows.
float length(const Vec3& v) {
  const double x = v.x, y = v.y, z = v.z;
  return static_cast<float>(std::sqrt(x * x + y * y + z * z));
}

// The face on one side of an edge when it exists and lies on plane p, else -1.
int32_t faceOnPlane(const MeshGeometry& mesh, int32_t face, int32_t p) {
  if (face < 0 || face >= mesh.faceCount) return -1;
  return mesh.faces[face].planeIndex == p ? face : -1;
}

bool vertexExists(const MeshGeometry& mesh, int32_t v) { return v >= 0 && v < mesh.vertexCount; }

// Normal of the boundary corner at the far end of edge ei on the given side (faceB walks the
// edge forwards, faceA backwards), or false when no edge continues the boundary there. With P
// the near end, Q the far end and R the far end of the following edge: (Q - P) x (Q - R).
bool cornerNormal(const MeshGeometry& mesh, int32_t ei, bool sideB, int32_t face, Vec3* out) {
  const MeshEdge& e = mesh.edges[ei];
  const int32_t q = sideB ? e.endVertex : e.startVertex;
  const int32_t p = sideB ? e.startVertex : e.endVertex;
  for (int32_t fi = 0; fi < mesh.edgeCount; ++fi) {
    if (fi == ei) continue;
    const MeshEdge& f = mesh.edges[fi];
    const bool follows = sideB ? (f.faceB == face && f.startVertex == q) || (f.faceA == face && f.endVertex == q)
                               : (f.faceA == face && f.endVertex == q) || (f.faceB == face && f.startVertex == q);
    if (!follows) continue;
    const int32_t r = f.startVertex == q ? f.endVertex : f.startVertex;
    if (!vertexExists(mesh, p) || !vertexExists(mesh, q) || !vertexExists(mesh, r)) return false;
    const Vec3 P = position(mesh.vertices[p]);
    const Vec3 Q = position(mesh.vertices[q]);
    const Vec3 R = position(mesh.vertices[r]);
    const Vec3 a = {Q.x - P.x, Q.y - P.y, Q.z - P.z};
    const Vec3 b = {Q.x - R.x, Q.y - R.y, Q.z - R.z};
    *out = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    return true;
  }
  return false;
}

// The first non-zero corner normal of any face on plane p, walking the edges in order and each
// edge's faceA side before its faceB side.
bool planeNormal(const MeshGeometry& mesh, int32_t p, Vec3* out) {
  for (int32_t ei = 0; ei < mesh.edgeCount; ++ei) {
    const MeshEdge& e = mesh.edges[ei];
    for (const bool sideB : {false, true}) {
      const int32_t face = faceOnPlane(mesh, sideB ? e.faceB : e.faceA, p);
      if (face < 0) continue;
      if (cornerNormal(mesh, ei, sideB, face, out) && !isZero(*out)) return true;
    }
  }
  return false;
}

void addNormal(MeshVertex& v, const MeshPlane& plane) {
  v.normalX += plane.normalX;
  v.normalY += plane.normalY;
  v.normalZ += plane.normalZ;
}

// Rotates the pair (u, v) of every vertex by the angle: u' = u cos - v sin, v' = u sin + v cos.
template <float MeshVertex::*U, float MeshVertex::*V>
void rotatePairs(MeshGeometry* mesh, float angle) {
  if (angle == 0.0f) return;
  const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
  const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    MeshVertex& vertex = mesh->vertices[i];
    const float u = vertex.*U;
    const float v = vertex.*V;
    vertex.*U = u * c - v * s;
    vertex.*V = u * s + v * c;
  }
}

}  // namespace

void computeMeshNormals(MeshGeometry* mesh) {
  if (!mesh) return;
  for (int32_t p = 0; p < mesh->planeCount; ++p) {
    MeshPlane& plane = mesh->planes[p];
    plane.vertexIndex = -1;
    Vec3 n;
    if (!planeNormal(*mesh, p, &n)) continue;  // keeps its previous normal
    float unit[3];
    normalize3(unit, n.x, n.y, n.z);  // n is not zero
    plane.normalX = unit[0];
    plane.normalY = unit[1];
    plane.normalZ = unit[2];
  }

  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    MeshVertex& v = mesh->vertices[i];
    v.normalX = v.normalY = v.normalZ = 0.0f;
  }
  for (int32_t ei = 0; ei < mesh->edgeCount; ++ei) {
    const MeshEdge& e = mesh->edges[ei];
    for (const int32_t face : {e.faceA, e.faceB}) {
      if (face < 0 || face >= mesh->faceCount) continue;
      const int32_t p = mesh->faces[face].planeIndex;
      if (p < 0 || p >= mesh->planeCount) continue;
      MeshPlane& plane = mesh->planes[p];
      if (vertexExists(*mesh, e.startVertex)) addNormal(mesh->vertices[e.startVertex], plane);
      if (vertexExists(*mesh, e.endVertex)) addNormal(mesh->vertices[e.endVertex], plane);
      plane.vertexIndex = e.endVertex;
    }
  }
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    MeshVertex& v = mesh->vertices[i];
    const float len = length({v.normalX, v.normalY, v.normalZ});
    if (len == 0.0f) continue;  // no face around it (or cancelling ones): left as it is
    const float scale = 1.0f / len;
    v.normalX *= scale;
    v.normalY *= scale;
    v.normalZ *= scale;
  }
}

void scaleMesh(MeshGeometry* mesh, float sx, float sy, float sz) {
  if (!mesh) return;
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    MeshVertex& v = mesh->vertices[i];
    if (sx != 0.0f) v.x *= sx;
    if (sy != 0.0f) v.y *= sy;
    if (sz != 0.0f) v.z *= sz;
  }
  computeMeshNormals(mesh);
}

void swapVertexMaterials01(MeshGeometry* mesh) {
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    int32_t& m = mesh->vertices[i].materialIndex;
    if (m == 0)
      m = 1;
    else if (m == 1)
      m = 0;
  }
}

void translateMesh(MeshGeometry* mesh, float dx, float dy, float dz) {
  if (!mesh) return;
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    MeshVertex& v = mesh->vertices[i];
    v.x += dx;
    v.y += dy;
    v.z += dz;
  }
  computeMeshNormals(mesh);
}

void rotateMesh(MeshGeometry* mesh, float ax, float ay, float az) {
  if (!mesh) return;
  rotatePairs<&MeshVertex::y, &MeshVertex::z>(mesh, ax);  // y' = y cos - z sin, z' = y sin + z cos
  rotatePairs<&MeshVertex::z, &MeshVertex::x>(mesh, ay);  // z' = z cos - x sin, x' = z sin + x cos
  rotatePairs<&MeshVertex::x, &MeshVertex::y>(mesh, az);  // x' = x cos - y sin, y' = x sin + y cos
  computeMeshNormals(mesh);
}

void subdivideCurve(MeshEdge* edges, int32_t* edgeCount, MeshVertex* vertices, int32_t* vertexCount, int32_t start,
                    int32_t end, float controlX, float controlY, int32_t depth) {
  if (depth <= 0) {
    const int32_t index = (*edgeCount)++;
    MeshEdge& e = edges[index];
    e.startVertex = start;
    e.endVertex = end;
    e.faceA = -1;
    e.faceB = index;
    return;
  }
  const MeshVertex& a = vertices[start];
  const MeshVertex& b = vertices[end];
  const float m1x = (controlX + a.x) * 0.5f;
  const float m1y = (controlY + a.y) * 0.5f;
  const float m2x = (controlX + b.x) * 0.5f;
  const float m2y = (controlY + b.y) * 0.5f;
  const int32_t mid = (*vertexCount)++;
  MeshVertex& m = vertices[mid];
  m.x = (m1x + m2x) * 0.5f;
  m.y = (m1y + m2y) * 0.5f;
  m.z = vertices[start].z;
  m.materialIndex = vertices[start].materialIndex;
  subdivideCurve(edges, edgeCount, vertices, vertexCount, start, mid, m1x, m1y, depth - 1);
  subdivideCurve(edges, edgeCount, vertices, vertexCount, mid, end, m2x, m2y, depth - 1);
}

namespace {

// The outline's edge end points in the order extrusion meets them: line starts and ends, then
// curve starts and ends. Occurrence i of 2 * (lines + curves).
int32_t endPointAt(const OutlineGeometry& outline, int32_t i) {
  const int32_t edge = i / 2;
  const bool isEnd = (i % 2) != 0;
  if (edge < outline.lineCount) {
    const OutlineLine& line = outline.lines[edge];
    return isEnd ? line.endPoint : line.startPoint;
  }
  const OutlineCurve& curve = outline.curves[edge - outline.lineCount];
  return isEnd ? curve.endPoint : curve.startPoint;
}

// Whether every index is inside the points and every end point is used by as many edges at most
// as there are edges: distinct end points may not outnumber the edges (an open contour would give
// more first-layer vertices than the mesh has room for).
bool outlineFits(const OutlineGeometry& outline) {
  const int32_t points = outline.pointCount;
  if (points < 0 || points > outline.pointCapacity) return false;
  for (int32_t i = 0; i < outline.lineCount; ++i) {
    const OutlineLine& line = outline.lines[i];
    if (line.startPoint >= points || line.endPoint >= points) return false;
  }
  for (int32_t i = 0; i < outline.curveCount; ++i) {
    const OutlineCurve& curve = outline.curves[i];
    if (curve.startPoint >= points || curve.endPoint >= points || curve.controlPoint >= points) return false;
  }
  const int32_t occurrences = 2 * (outline.lineCount + outline.curveCount);
  int32_t distinct = 0;
  for (int32_t i = 0; i < occurrences; ++i) {
    const int32_t point = endPointAt(outline, i);
    bool seen = false;
    for (int32_t j = 0; j < i && !seen; ++j) seen = endPointAt(outline, j) == point;
    if (!seen) ++distinct;
  }
  return distinct <= outline.lineCount + outline.curveCount;
}

// The first-layer vertex of an outline point, made when an edge first uses it. While the layer is
// built a vertex's materialIndex holds the outline point it stands for; split points copy it from
// their curve's start, so the earliest vertex with that index is the point's own.
int32_t pointVertex(const OutlineGeometry& outline, MeshVertex* vertices, int32_t* vertexCount, int32_t point,
                    float z0) {
  for (int32_t v = 0; v < *vertexCount; ++v) {
    if (vertices[v].materialIndex == point) return v;
  }
  const int32_t v = (*vertexCount)++;
  vertices[v].x = outline.points[point].x;
  vertices[v].y = outline.points[point].y;
  vertices[v].z = z0;
  vertices[v].materialIndex = point;
  return v;
}

}  // namespace

MeshGeometry* extrudeOutline(AllocNode* container, const OutlineGeometry* outline, int32_t depth, float z0, float z1,
                             int32_t m0, int32_t m1) {
  if (!outline || depth < 0) return nullptr;
  const int32_t lines = outline->lineCount;
  const int32_t curves = outline->curveCount;
  if (lines < 0 || curves < 0 || int64_t{lines} + curves == 0) return nullptr;
  int64_t perCurve = 1;
  if (curves > 0) {
    if (depth > 30) return nullptr;
    perCurve = int64_t{1} << depth;
  }
  const int64_t t = int64_t{lines} + int64_t{curves} * perCurve;
  if (3 * t > std::numeric_limits<int32_t>::max()) return nullptr;
  if (!outlineFits(*outline)) return nullptr;
  const int32_t T = static_cast<int32_t>(t);
  MeshGeometry* mesh = newMeshGeometry(container, 2 * T, 3 * T, T, T);
  if (!mesh) return nullptr;
  MeshVertex* vertices = mesh->vertices;
  MeshEdge* edges = mesh->edges;

  // First layer: lines, then curves, each end point's vertex made on first use.
  int32_t V = 0;
  int32_t E = 0;
  for (int32_t i = 0; i < lines; ++i) {
    const int32_t a = pointVertex(*outline, vertices, &V, outline->lines[i].startPoint, z0);
    const int32_t b = pointVertex(*outline, vertices, &V, outline->lines[i].endPoint, z0);
    edges[E].startVertex = a;
    edges[E].endVertex = b;
    edges[E].faceA = -1;
    edges[E].faceB = E;
    ++E;
  }
  for (int32_t i = 0; i < curves; ++i) {
    const OutlineCurve& curve = outline->curves[i];
    const int32_t a = pointVertex(*outline, vertices, &V, curve.startPoint, z0);
    const int32_t b = pointVertex(*outline, vertices, &V, curve.endPoint, z0);
    const OutlinePoint& k = outline->points[curve.controlPoint];
    subdivideCurve(edges, &E, vertices, &V, a, b, k.x, k.y, depth);
  }

  // Second layer: copies of the first at z1.
  for (int32_t i = 0; i < V; ++i) {
    vertices[i].materialIndex = m0;
    vertices[V + i].x = vertices[i].x;
    vertices[V + i].y = vertices[i].y;
    vertices[V + i].z = z1;
    vertices[V + i].materialIndex = m1;
  }
  // Back edges: each first-layer edge reversed in the second layer, bordering the same wall.
  for (int32_t i = 0; i < E; ++i) {
    MeshEdge& back = edges[E + i];
    back.startVertex = V + edges[i].endVertex;
    back.endVertex = V + edges[i].startVertex;
    back.faceA = -1;
    back.faceB = i;
  }
  // Connectors from the second layer down to the first at each edge's start: the wall of the edge
  // starting there lies on their left. The wall of an edge ending at a vertex takes the right side
  // of the first connector there that has no wall on its right yet, so that at a point shared by
  // two contours each of the two coinciding connectors closes one wall.
  for (int32_t i = 0; i < E; ++i) {
    MeshEdge& c = edges[2 * E + i];
    c.startVertex = V + edges[i].startVertex;
    c.endVertex = edges[i].startVertex;
    c.faceA = -1;
    c.faceB = i;
  }
  for (int32_t i = 0; i < E; ++i) {
    const int32_t end = edges[i].endVertex;
    for (int32_t j = 0; j < E; ++j) {
      MeshEdge& c = edges[2 * E + j];
      if (c.startVertex == V + end && c.endVertex == end && c.faceA == -1) {
        c.faceA = i;
        break;
      }
    }
  }
  for (int32_t i = 0; i < T; ++i) {
    mesh->faces[i].planeIndex = i;
    mesh->faces[i].materialIndex = 0;
  }
  computeMeshNormals(mesh);
  return mesh;
}

}  // namespace mb
