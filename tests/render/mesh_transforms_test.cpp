#include "render/mesh_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "base/math_tables.h"
#include "render/mesh_generators.h"
#include "render/outline.h"
#include "render/scene.h"
#include "tests/render/mesh_checks.h"
#include "tests/test_support.h"

namespace mb {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Point {
  float x, y;
};
struct Line {
  int start, end;
};
struct Curve {
  int start, control, end;
};

class MeshTransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(0);
    root_ = allocNodeCreate();
  }
  void TearDown() override {
    allocNodeFree(root_);
    EXPECT_EQ(blocks_.live(), 0);
  }

  // A mesh of the given vertices and nothing else.
  MeshGeometry* pointsMesh(const std::vector<Point>& points, float z = 0.0f) {
    MeshGeometry* mesh = newMeshGeometry(root_, static_cast<int32_t>(points.size()), 0, 0, 0);
    for (size_t i = 0; i < points.size(); ++i) {
      mesh->vertices[i].x = points[i].x;
      mesh->vertices[i].y = points[i].y;
      mesh->vertices[i].z = z;
    }
    return mesh;
  }

  const OutlineGeometry* outline(const std::vector<Point>& points, const std::vector<Line>& lines,
                                 const std::vector<Curve>& curves) {
    AllocNode* node = newOutlineGeometry(root_, static_cast<int32_t>(points.size()), static_cast<int32_t>(lines.size()),
                                         static_cast<int32_t>(curves.size()), 1.0f);
    for (const Point& p : points) addOutlinePoint(node, p.x, p.y);
    for (size_t i = 0; i < lines.size(); ++i)
      setOutlineLine(node, static_cast<int32_t>(i), lines[i].start, lines[i].end);
    for (size_t i = 0; i < curves.size(); ++i)
      setOutlineCurve(node, static_cast<int32_t>(i), curves[i].start, curves[i].control, curves[i].end);
    return outlineOf(node);
  }

  test::CountingAllocator blocks_;
  AllocNode* root_ = nullptr;
};

void expectVertex(const MeshVertex& v, float x, float y, float z, double tolerance = 1e-7) {
  EXPECT_NEAR(v.x, x, tolerance);
  EXPECT_NEAR(v.y, y, tolerance);
  EXPECT_NEAR(v.z, z, tolerance);
}

void expectPlane(const MeshPlane& p, float x, float y, float z, double tolerance = 1e-7) {
  EXPECT_NEAR(p.normalX, x, tolerance);
  EXPECT_NEAR(p.normalY, y, tolerance);
  EXPECT_NEAR(p.normalZ, z, tolerance);
}

TEST_F(MeshTransformTest, ScaleLeavesZeroFactorsAlone) {
  const struct {
    float sx, sy, sz;
    float x, y, z;  // where the box corner (1, 2, 3) goes
  } cases[] = {
      {2.0f, 0.0f, 1.0f, 2.0f, 2.0f, 3.0f},  {0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f},
      {-0.0f, 3.0f, 0.5f, 1.0f, 6.0f, 1.5f}, {-1.0f, -1.0f, -1.0f, -1.0f, -2.0f, -3.0f},
      {kNaN, 1.0f, 0.0f, kNaN, 2.0f, 3.0f},  // a NaN factor multiplies
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sx << " " << c.sy << " " << c.sz);
    MeshGeometry* box = buildBoxMesh(root_, 2.0f, 4.0f, 6.0f);
    scaleMesh(box, c.sx, c.sy, c.sz);
    const MeshVertex& v = box->vertices[6];
    if (std::isnan(c.x)) {
      EXPECT_TRUE(std::isnan(v.x));
    } else {
      EXPECT_EQ(v.x, c.x);
    }
    EXPECT_EQ(v.y, c.y);
    EXPECT_EQ(v.z, c.z);
  }
  // Mirroring turns the faces round, and the normals are recomputed: the disc now faces away.
  MeshGeometry* disc = buildDiscMesh(root_, 1.0f, PointCount{6});
  scaleMesh(disc, -1.0f, 0.0f, 0.0f);
  expectPlane(disc->planes[0], 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(disc->vertices[3].normalZ, 1.0f);
}

TEST_F(MeshTransformTest, TranslateMovesEveryVertexAndKeepsTheNormals) {
  MeshGeometry* box = buildBoxMesh(root_, 2.0f, 2.0f, 2.0f);
  translateMesh(box, 10.0f, -2.0f, 0.5f);
  expectVertex(box->vertices[0], 9.0f, -3.0f, -0.5f, 0.0);
  expectVertex(box->vertices[6], 11.0f, -1.0f, 1.5f, 0.0);
  expectPlane(box->planes[3], 1.0f, 0.0f, 0.0f, 0.0);
  expectPlane(box->planes[0], 0.0f, 0.0f, -1.0f, 0.0);
  EXPECT_EQ(box->planes[3].vertexIndex, 6);
}

TEST_F(MeshTransformTest, RotateTurnsAboutXThenYThenZ) {
  const struct {
    float ax, ay, az;
    float x, y, z;     // the point
    float rx, ry, rz;  // where it goes
  } cases[] = {
      {0.0f, 0.0f, kPi / 2, 1, 0, 0, 0, 1, 0},    {kPi / 2, 0.0f, 0.0f, 0, 1, 0, 0, 0, 1},
      {0.0f, kPi / 2, 0.0f, 0, 0, 1, 1, 0, 0},    {kPi / 2, kPi / 2, 0.0f, 0, 1, 0, 1, 0, 0},
      {kPi / 2, 0.0f, kPi / 2, 0, 0, 1, 1, 0, 0}, {0.0f, 0.0f, kPi, 2, 3, 0, -2, -3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ax << " " << c.ay << " " << c.az);
    MeshGeometry* mesh = pointsMesh({{c.x, c.y}}, c.z);
    rotateMesh(mesh, c.ax, c.ay, c.az);
    expectVertex(mesh->vertices[0], c.rx, c.ry, c.rz, 1e-6);
  }
  // Angles equal to 0.0 are skipped: an infinite coordinate is not mixed into the others.
  MeshGeometry* far = pointsMesh({{kInf, 1.0f}}, 2.0f);
  rotateMesh(far, 0.0f, -0.0f, 0.0f);
  EXPECT_EQ(far->vertices[0].x, kInf);
  EXPECT_EQ(far->vertices[0].y, 1.0f);
  EXPECT_EQ(far->vertices[0].z, 2.0f);
  // The normals follow the rotation.
  MeshGeometry* box = buildBoxMesh(root_, 2.0f, 4.0f, 6.0f);
  rotateMesh(box, 0.0f, 0.0f, kPi / 2);
  expectPlane(box->planes[3], 0.0f, 1.0f, 0.0f);  // the right side now faces up
  expectPlane(box->planes[0], 0.0f, 0.0f, -1.0f);
  MeshGeometry* disc = buildDiscMesh(root_, 1.0f, PointCount{8});
  rotateMesh(disc, 0.0f, kPi, 0.0f);
  expectPlane(disc->planes[0], 0.0f, 0.0f, 1.0f);
}

TEST_F(MeshTransformTest, DegenerateNormalsStayFinite) {
  // Face 0 is a triangle with collinear corners; vertex 3 belongs to no edge; edge 3 names a face
  // and vertices that do not exist.
  MeshGeometry* mesh = newMeshGeometry(root_, 4, 4, 1, 1);
  const Point points[4] = {{0, 0}, {1, 1}, {2, 2}, {5, 0}};
  for (int i = 0; i < 4; ++i) {
    mesh->vertices[i].x = points[i].x;
    mesh->vertices[i].y = points[i].y;
  }
  mesh->edges[0] = {0, 1, -1, 0};
  mesh->edges[1] = {1, 2, -1, 0};
  mesh->edges[2] = {2, 0, -1, 0};
  mesh->edges[3] = {7, 9, 4, -5};
  mesh->faces[0] = {0, 0};

  computeMeshNormals(mesh);  // new mesh: the plane stays zero, and so do the vertex normals
  expectPlane(mesh->planes[0], 0.0f, 0.0f, 0.0f, 0.0);
  EXPECT_EQ(mesh->planes[0].vertexIndex, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(mesh->vertices[i].normalX, 0.0f) << i;
    EXPECT_EQ(mesh->vertices[i].normalY, 0.0f) << i;
    EXPECT_EQ(mesh->vertices[i].normalZ, 0.0f) << i;
  }

  mesh->planes[0].normalY = 1.0f;  // a plane without a usable corner keeps its previous normal
  computeMeshNormals(mesh);
  expectPlane(mesh->planes[0], 0.0f, 1.0f, 0.0f, 0.0);
  EXPECT_EQ(mesh->vertices[1].normalY, 1.0f);
  EXPECT_EQ(mesh->vertices[3].normalX, 0.0f);
  EXPECT_EQ(mesh->vertices[3].normalY, 0.0f);
  EXPECT_EQ(mesh->vertices[3].normalZ, 0.0f);

  computeMeshNormals(nullptr);
  scaleMesh(nullptr, 2.0f, 2.0f, 2.0f);
  translateMesh(nullptr, 1.0f, 1.0f, 1.0f);
  rotateMesh(nullptr, 1.0f, 1.0f, 1.0f);
}

// Walls of an extrusion: each a closed quadrilateral on its own plane with a level unit normal.
// For a convex outline centred on the origin, outward > 0 asks the normals to point out of it
// and outward < 0 into it.
void expectWalls(const MeshGeometry& mesh, float outward) {
  for (int32_t f = 0; f < mesh.faceCount; ++f) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(test::boundaryIsClosed(mesh, f));
    EXPECT_EQ(test::faceBoundary(mesh, f).size(), 4u);
    EXPECT_EQ(mesh.faces[f].planeIndex, f);
    const MeshPlane& p = mesh.planes[f];
    EXPECT_EQ(p.normalZ, 0.0f);
    EXPECT_NEAR(std::hypot(p.normalX, p.normalY), 1.0, 1e-6);
    const MeshEdge& e = mesh.edges[f];
    const float mx = mesh.vertices[e.startVertex].x + mesh.vertices[e.endVertex].x;
    const float my = mesh.vertices[e.startVertex].y + mesh.vertices[e.endVertex].y;
    if (outward != 0.0f) {
      EXPECT_GT((p.normalX * mx + p.normalY * my) * outward, 0.0f);
    }
  }
}

TEST_F(MeshTransformTest, ExtrudedRoundedRectangleHasTheGivenCounts) {
  const OutlineGeometry* rect = buildRoundedRectOutline(root_, 50.0f, 48.0f, 2.0f);
  ASSERT_NE(rect, nullptr);
  const struct {
    int32_t depth;
    float z0, z1;
    int32_t t;
  } cases[] = {{1, 0.0f, 1.0f, 28}, {0, 0.0f, 1.0f, 16}, {1, 0.0f, -22.0f, 28}, {2, -1.0f, 1.0f, 52}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    const MeshGeometry* mesh = extrudeOutline(root_, rect, c.depth, c.z0, c.z1, 3, 4);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 2 * c.t);
    EXPECT_EQ(mesh->edgeCount, 3 * c.t);
    EXPECT_EQ(mesh->faceCount, c.t);
    EXPECT_EQ(mesh->planeCount, c.t);
    // The contour is closed and shares no points, so every vertex is used: T in each layer.
    for (int32_t i = 0; i < c.t; ++i) {
      EXPECT_EQ(mesh->vertices[i].z, c.z0);
      EXPECT_EQ(mesh->vertices[i].materialIndex, 3);
      EXPECT_EQ(mesh->vertices[c.t + i].z, c.z1);
      EXPECT_EQ(mesh->vertices[c.t + i].materialIndex, 4);
      EXPECT_EQ(mesh->vertices[c.t + i].x, mesh->vertices[i].x);
      EXPECT_EQ(mesh->vertices[c.t + i].y, mesh->vertices[i].y);
    }
    // Lines first: line 0 is the top side, left to right.
    expectVertex(mesh->vertices[mesh->edges[0].startVertex], rect->points[0].x, 24.0f, c.z0, 0.0);
    expectVertex(mesh->vertices[mesh->edges[0].endVertex], rect->points[1].x, 24.0f, c.z0, 0.0);
    // Each first-layer edge has its reversed copy in the second layer.
    for (int32_t i = 0; i < c.t; ++i) {
      EXPECT_EQ(mesh->edges[c.t + i].startVertex, c.t + mesh->edges[i].endVertex);
      EXPECT_EQ(mesh->edges[c.t + i].endVertex, c.t + mesh->edges[i].startVertex);
    }
    expectWalls(*mesh, c.z1 > c.z0 ? 1.0f : -1.0f);
  }
  // With depth 0 a curve is one straight edge from its start to its end.
  const MeshGeometry* flat = extrudeOutline(root_, rect, 0, 0.0f, 1.0f, 0, 1);
  const MeshEdge& curve0 = flat->edges[4];
  EXPECT_EQ(flat->vertices[curve0.startVertex].x, rect->points[rect->curves[0].startPoint].x);
  EXPECT_EQ(flat->vertices[curve0.endVertex].y, rect->points[rect->curves[0].endPoint].y);
}

TEST_F(MeshTransformTest, CurveSplitPointsComeInPreOrder) {
  // A line from (4, 0) to (0, 0) and a curve back through the control point (2, 4).
  const OutlineGeometry* arch = outline({{4, 0}, {0, 0}, {2, 4}}, {{0, 1}}, {{1, 2, 0}});
  const MeshGeometry* mesh = extrudeOutline(root_, arch, 2, 0.5f, 1.5f, 0, 1);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->vertexCount, 10);
  // Vertices: line start, line end (the curve's start), then the points at t = 0.5, 0.25, 0.75.
  expectVertex(mesh->vertices[0], 4.0f, 0.0f, 0.5f, 0.0);
  expectVertex(mesh->vertices[1], 0.0f, 0.0f, 0.5f, 0.0);
  expectVertex(mesh->vertices[2], 2.0f, 2.0f, 0.5f, 0.0);
  expectVertex(mesh->vertices[3], 1.0f, 1.5f, 0.5f, 0.0);
  expectVertex(mesh->vertices[4], 3.0f, 1.5f, 0.5f, 0.0);
  const int32_t edges[5][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 4}, {4, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(mesh->edges[i].startVertex, edges[i][0]) << i;
    EXPECT_EQ(mesh->edges[i].endVertex, edges[i][1]) << i;
    EXPECT_EQ(mesh->edges[i].faceA, -1);
    EXPECT_EQ(mesh->edges[i].faceB, i);
  }
  for (int i = 5; i < 10; ++i) EXPECT_EQ(mesh->vertices[i].z, 1.5f);
  for (int32_t f = 0; f < 5; ++f) EXPECT_TRUE(test::boundaryIsClosed(*mesh, f)) << f;
}

TEST_F(MeshTransformTest, TouchingTrianglesCloseEveryWall) {
  // Two clockwise triangles that share the point (0, 0).
  const OutlineGeometry* pair =
      outline({{0, 0}, {-2, 0}, {-1, 2}, {1, 2}, {2, 0}}, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 4}, {4, 0}}, {});
  MeshGeometry* mesh = extrudeOutline(root_, pair, 1, 0.0f, 1.0f, 5, 6);
  ASSERT_NE(mesh, nullptr);
  // T = 6 edges but only V = 5 distinct points: two vertices stay unused at the origin.
  ASSERT_EQ(mesh->vertexCount, 12);
  EXPECT_EQ(mesh->vertices[5].materialIndex, 6);  // the copy of vertex 0
  for (int i = 10; i < 12; ++i) {
    SCOPED_TRACE(i);
    expectVertex(mesh->vertices[i], 0.0f, 0.0f, 0.0f, 0.0);
    EXPECT_EQ(mesh->vertices[i].materialIndex, 0);
    EXPECT_EQ(mesh->vertices[i].normalX, 0.0f);
    EXPECT_EQ(mesh->vertices[i].normalY, 0.0f);
    EXPECT_EQ(mesh->vertices[i].normalZ, 0.0f);
  }
  // At the shared point two connectors join the same two vertices; each closes one wall.
  const MeshEdge& first = mesh->edges[12 + 0];
  const MeshEdge& second = mesh->edges[12 + 3];
  EXPECT_EQ(first.startVertex, second.startVertex);
  EXPECT_EQ(first.endVertex, second.endVertex);
  EXPECT_EQ(first.faceB, 0);
  EXPECT_EQ(first.faceA, 2);
  EXPECT_EQ(second.faceB, 3);
  EXPECT_EQ(second.faceA, 5);
  expectWalls(*mesh, 0.0f);  // the pair is not centred on the origin: no outward check
}

TEST_F(MeshTransformTest, ExtrusionRefusesOutlinesItCannotHold) {
  const Point square[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  const std::vector<Point> points(square, square + 4);
  const struct {
    const char* name;
    const OutlineGeometry* outline;
    int32_t depth;
  } cases[] = {
      {"null", nullptr, 1},
      {"no edges", outline(points, {}, {}), 1},
      {"negative depth", outline(points, {{0, 1}, {1, 2}}, {{2, 3, 0}}), -1},
      {"depth too large", outline(points, {{0, 1}, {1, 2}}, {{2, 3, 0}}), 40},
      {"index outside the points", outline({{0, 0}, {1, 0}, {0, 1}}, {{0, 1}, {1, 2}, {2, 7}}, {}), 0},
      {"open contour", outline(points, {{0, 1}}, {}), 0},
  };
  for (const auto& c : cases) {
    const int before = blocks_.live();
    EXPECT_EQ(extrudeOutline(root_, c.outline, c.depth, 0.0f, 1.0f, 0, 1), nullptr) << c.name;
    EXPECT_EQ(blocks_.live(), before) << c.name;
  }
  const OutlineGeometry* closed = outline(points, {{0, 1}, {1, 2}, {2, 3}, {3, 0}}, {});
  blocks_.failAt(blocks_.allocations() + 1);
  EXPECT_EQ(extrudeOutline(root_, closed, 0, 0.0f, 1.0f, 0, 1), nullptr);
  blocks_.failAt(0);
  EXPECT_NE(extrudeOutline(root_, closed, 0, 0.0f, 1.0f, 0, 1), nullptr);
}

uint64_t hashMesh(const MeshGeometry& mesh, uint64_t hash) {
  hash = test::fnv1a(mesh.vertices, sizeof(MeshVertex) * static_cast<size_t>(mesh.vertexCount), hash);
  return test::fnv1a(mesh.planes, sizeof(MeshPlane) * static_cast<size_t>(mesh.planeCount), hash);
}

TEST_F(MeshTransformTest, MeshesAreTheSameOnEveryTarget) {
  // The native and the i686 build both check this one constant: circle points, rotations and
  // normals must round alike.
  uint64_t hash = test::fnv1a(nullptr, 0);
  hash = hashMesh(*buildDiscMesh(root_, 7.5f, PointCount{12}), hash);
  hash = hashMesh(*buildSplitDiscMesh(root_, PointCount{12}, 3.3f), hash);
  hash = hashMesh(*buildDoubleRingMesh(root_, 1.1f, 2.2f, 3.7f, PointCount{24}), hash);
  hash = hashMesh(*buildGridMesh(root_, 10.0f, 7.0f, CellCount{5}, CellCount{3}), hash);
  MeshGeometry* box = buildBoxMesh(root_, 1.0f, 2.0f, 3.0f);
  rotateMesh(box, 0.3f, 0.7f, 1.1f);
  scaleMesh(box, 1.5f, 0.0f, 0.25f);
  translateMesh(box, 0.1f, 0.2f, 0.3f);
  hash = hashMesh(*box, hash);
  MeshGeometry* ring = buildRingMesh(root_, 2.0f, 3.0f, PointCount{40});
  rotateMesh(ring, 1.0f, 0.0f, -2.5f);
  hash = hashMesh(*ring, hash);
  const OutlineGeometry* rect = buildRoundedRectOutline(root_, 50.0f, 48.0f, 2.0f);
  hash = hashMesh(*extrudeOutline(root_, rect, 2, 0.0f, -22.0f, 0, 1), hash);
  EXPECT_EQ(hash, 0x6e745910fe627b61ull) << std::hex << hash;
}

}  // namespace
}  // namespace mb
