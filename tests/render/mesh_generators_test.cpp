#include "render/mesh_generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <type_traits>
#include <vector>

#include "render/scene.h"
#include "tests/render/mesh_checks.h"
#include "tests/test_support.h"

namespace mb {
namespace {

// A count and a radius cannot trade places: the swapped calls do not compile.
static_assert(std::is_invocable_v<decltype(&buildDiscMesh), AllocNode*, float, PointCount>);
static_assert(!std::is_invocable_v<decltype(&buildDiscMesh), AllocNode*, PointCount, float>);
static_assert(!std::is_invocable_v<decltype(&buildDiscMesh), AllocNode*, float, int>);
static_assert(std::is_invocable_v<decltype(&buildSplitDiscMesh), AllocNode*, PointCount, float>);
static_assert(!std::is_invocable_v<decltype(&buildSplitDiscMesh), AllocNode*, float, PointCount>);
static_assert(!std::is_invocable_v<decltype(&buildSplitDiscMesh), AllocNode*, int, float>);
static_assert(!std::is_constructible_v<PointCount, float>);
static_assert(!std::is_constructible_v<PointCount, size_t>);
static_assert(!std::is_invocable_v<decltype(&buildGridMesh), AllocNode*, float, float, int, int>);

class MeshGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = allocNodeCreate(); }
  void TearDown() override {
    allocNodeFree(root_);
    EXPECT_EQ(blocks_.live(), 0);
  }
  test::CountingAllocator blocks_;
  AllocNode* root_ = nullptr;
};

struct ExpectedVertex {
  int32_t index;
  float x, y, z;
  int32_t material;
};

struct GeneratorCase {
  const char* name;
  std::function<MeshGeometry*(AllocNode*)> build;
  int32_t vertices, edges, faces, planes;
  bool planar;
  std::vector<ExpectedVertex> some;
};

const std::vector<GeneratorCase>& generatorCases() {
  static const std::vector<GeneratorCase> cases = {
      {"split disc n=12 r=2",
       [](AllocNode* c) { return buildSplitDiscMesh(c, PointCount{12}, 2.0f); },
       16,
       18,
       3,
       1,
       true,
       {{0, 0, 2, 0, 1},
        {3, -2, 0, 0, 1},
        {6, 0, -2, 0, 1},
        {12, 0, 0.125f, 0, 0},
        {13, -0.125f, 0, 0, 0},
        {15, 0.125f, 0, 0, 0}}},
      {"disc r=1 n=4",
       [](AllocNode* c) { return buildDiscMesh(c, 1.0f, PointCount{4}); },
       5,
       8,
       4,
       1,
       true,
       {{0, 0, 0, 0, 0}, {1, 0, 1, 0, 1}, {2, -1, 0, 0, 1}, {3, 0, -1, 0, 1}, {4, 1, 0, 0, 1}}},
      {"disc r=3 n=12",
       [](AllocNode* c) { return buildDiscMesh(c, 3.0f, PointCount{12}); },
       13,
       24,
       12,
       1,
       true,
       {{4, -3, 0, 0, 1}, {2, -1.5f, 2.598076211f, 0, 1}}},
      {"ring ri=1 ro=2 n=4",
       [](AllocNode* c) { return buildRingMesh(c, 1.0f, 2.0f, PointCount{4}); },
       8,
       8,
       1,
       1,
       true,
       {{0, 0, 2, 0, 0}, {1, 2, 0, 0, 0}, {4, 0, 1, 0, 0}, {5, 1, 0, 0, 0}}},
      {"double ring 1/2/3 n=4",
       [](AllocNode* c) { return buildDoubleRingMesh(c, 1.0f, 2.0f, 3.0f, PointCount{4}); },
       12,
       20,
       8,
       1,
       true,
       {{0, 0, 3, 0, 1}, {1, 3, 0, 0, 1}, {4, 0, 2, 0, 0}, {8, 0, 1, 0, 1}, {9, 1, 0, 0, 1}}},
      {"double ring n=7",
       [](AllocNode* c) { return buildDoubleRingMesh(c, 1.0f, 2.0f, 3.0f, PointCount{7}); },
       21,
       35,
       14,
       1,
       true,
       {}},
      {"star 3/2/0.5",
       [](AllocNode* c) { return buildStarMesh(c, 3.0f, 2.0f, 0.5f); },
       9,
       16,
       8,
       1,
       true,
       {{0, 0, 2, 0, 1}, {1, 0.5f, 0.5f, 0, 1}, {2, 3, 0, 0, 1}, {5, -0.5f, -0.5f, 0, 1}, {8, 0, 0, 0, 0}}},
      {"box 2x4x6",
       [](AllocNode* c) { return buildBoxMesh(c, 2.0f, 4.0f, 6.0f); },
       8,
       12,
       6,
       6,
       false,
       {{0, -1, -2, -3, 0}, {2, 1, 2, -3, 0}, {4, -1, -2, 3, 0}, {6, 1, 2, 3, 0}}},
      {"grid 4x2 in 2x1 cells",
       [](AllocNode* c) { return buildGridMesh(c, 4.0f, 2.0f, CellCount{2}, CellCount{1}); },
       6,
       7,
       2,
       1,
       true,
       {{0, -2, -1, 0, 0}, {1, 0, -1, 0, 1}, {2, 2, -1, 0, 2}, {3, -2, 1, 0, 3}, {5, 2, 1, 0, 5}}},
      {"grid 6x4 in 3x2 cells",
       [](AllocNode* c) { return buildGridMesh(c, 6.0f, 4.0f, CellCount{3}, CellCount{2}); },
       12,
       17,
       6,
       1,
       true,
       {{4, -3, 0, 0, 4}, {11, 3, 2, 0, 11}}},
      {"diamond 4x2",
       [](AllocNode* c) { return buildDiamondMesh(c, 4.0f, 2.0f); },
       4,
       4,
       1,
       1,
       true,
       {{0, 0, -1, 0, 0}, {1, 2, 0, 0, 1}, {2, 0, 1, 0, 0}, {3, -2, 0, 0, 1}}},
      {"band rect 4x2",
       [](AllocNode* c) { return buildBandRectMesh(c, 4.0f, 2.0f, 10, 11, 12, 13, 14, 15); },
       6,
       7,
       2,
       1,
       true,
       {{0, -2, -1, 0, 10}, {2, 2, 0, 0, 12}, {3, 2, 1, 0, 13}, {5, -2, 0, 0, 15}}},
      {"gradient rect 4x2",
       [](AllocNode* c) { return buildGradientRectMesh(c, 4.0f, 2.0f, 7, 8, 9, 6); },
       4,
       4,
       1,
       1,
       true,
       {{0, -2, -1, 0, 7}, {1, 2, -1, 0, 8}, {2, 2, 1, 0, 9}, {3, -2, 1, 0, 6}}},
      {"rect 4x2",
       [](AllocNode* c) { return buildRectMesh(c, 4.0f, 2.0f); },
       4,
       4,
       1,
       1,
       true,
       {{0, -2, -1, 0, 0}, {2, 2, 1, 0, 0}}},
  };
  return cases;
}

TEST_F(MeshGeneratorTest, EveryGeneratorBuildsAConsistentMesh) {
  for (const GeneratorCase& c : generatorCases()) {
    SCOPED_TRACE(c.name);
    const MeshGeometry* mesh = c.build(root_);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, c.vertices);
    EXPECT_EQ(mesh->edgeCount, c.edges);
    EXPECT_EQ(mesh->faceCount, c.faces);
    EXPECT_EQ(mesh->planeCount, c.planes);
    for (const ExpectedVertex& e : c.some) {
      SCOPED_TRACE(e.index);
      const MeshVertex& v = mesh->vertices[e.index];
      EXPECT_NEAR(v.x, e.x, 1e-6);
      EXPECT_NEAR(v.y, e.y, 1e-6);
      EXPECT_EQ(v.z, e.z);
      EXPECT_EQ(v.materialIndex, e.material);
    }
    for (int32_t i = 0; i < mesh->edgeCount; ++i) {
      const MeshEdge& e = mesh->edges[i];
      EXPECT_TRUE(e.startVertex >= 0 && e.startVertex < mesh->vertexCount && e.endVertex >= 0 &&
                  e.endVertex < mesh->vertexCount && e.startVertex != e.endVertex)
          << "edge " << i;
      EXPECT_TRUE(e.faceA >= -1 && e.faceA < mesh->faceCount && e.faceB >= -1 && e.faceB < mesh->faceCount &&
                  e.faceA != e.faceB)
          << "edge " << i;
    }
    for (int32_t f = 0; f < mesh->faceCount; ++f) {
      EXPECT_TRUE(test::boundaryIsClosed(*mesh, f)) << "face " << f;
      EXPECT_EQ(mesh->faces[f].planeIndex, c.planar ? 0 : f);
    }
    for (int32_t p = 0; p < mesh->planeCount; ++p) {
      const MeshPlane& plane = mesh->planes[p];
      EXPECT_TRUE(plane.vertexIndex >= 0 && plane.vertexIndex < mesh->vertexCount) << "plane " << p;
    }
    if (!c.planar) continue;
    // Every face runs counter-clockwise seen from the viewer and the plane faces the viewer.
    for (int32_t f = 0; f < mesh->faceCount; ++f) EXPECT_GT(test::boundaryArea(*mesh, f), 0.0) << "face " << f;
    EXPECT_EQ(mesh->planes[0].normalX, 0.0f);
    EXPECT_EQ(mesh->planes[0].normalY, 0.0f);
    EXPECT_EQ(mesh->planes[0].normalZ, -1.0f);
    for (int32_t i = 0; i < mesh->vertexCount; ++i) {
      const MeshVertex& v = mesh->vertices[i];
      EXPECT_EQ(v.z, 0.0f);
      EXPECT_EQ(v.normalX, 0.0f);
      EXPECT_EQ(v.normalY, 0.0f);
      EXPECT_EQ(v.normalZ, -1.0f) << "vertex " << i;
    }
  }
}

TEST_F(MeshGeneratorTest, CirclePointsUseTheSingleStepAndExactSine) {
  // Point k lies at angle k * s with s = 2 pi / n rounded to float and the product in double.
  const MeshGeometry* disc = buildDiscMesh(root_, 5.0f, PointCount{7});
  ASSERT_NE(disc, nullptr);
  const double step = static_cast<float>(2.0 * std::numbers::pi / 7);
  for (int k = 0; k < 7; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(disc->vertices[k + 1].x, static_cast<float>(-5.0 * std::sin(k * step)));
    EXPECT_EQ(disc->vertices[k + 1].y, static_cast<float>(5.0 * std::cos(k * step)));
  }
  // The ring turns the other way: its point 1 lies to the right of the top.
  const MeshGeometry* ring = buildRingMesh(root_, 1.0f, 5.0f, PointCount{7});
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->vertices[1].x, -disc->vertices[2].x);
  EXPECT_EQ(ring->vertices[1].y, disc->vertices[2].y);
}

TEST_F(MeshGeneratorTest, BoxNormalsPointOutwards) {
  const MeshGeometry* box = buildBoxMesh(root_, 2.0f, 4.0f, 6.0f);
  ASSERT_NE(box, nullptr);
  // Front (towards the viewer, -z), back, bottom, right, top, left.
  const float planes[6][3] = {{0, 0, -1}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
  // A plane's vertex is the end of the last edge bordering its face.
  const int32_t planeVertex[6] = {0, 4, 5, 6, 7, 7};
  for (int p = 0; p < 6; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(box->planes[p].normalX, planes[p][0]);
    EXPECT_EQ(box->planes[p].normalY, planes[p][1]);
    EXPECT_EQ(box->planes[p].normalZ, planes[p][2]);
    EXPECT_EQ(box->planes[p].vertexIndex, planeVertex[p]);
  }
  // Corners: the three faces around each count twice, so the normal runs along the diagonal.
  const float third = static_cast<float>(1.0 / std::sqrt(3.0));
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const MeshVertex& v = box->vertices[i];
    EXPECT_NEAR(v.normalX, std::copysign(third, v.x), 1e-7);
    EXPECT_NEAR(v.normalY, std::copysign(third, v.y), 1e-7);
    EXPECT_NEAR(v.normalZ, std::copysign(third, v.z), 1e-7);
  }
}

TEST_F(MeshGeneratorTest, GridEdgesRunRowByRowThenAlongTheTop) {
  const MeshGeometry* grid = buildGridMesh(root_, 4.0f, 2.0f, CellCount{2}, CellCount{1});
  ASSERT_NE(grid, nullptr);
  // bottom 0, left 0, bottom 1, left 1, right border, top 0, top 1
  const MeshEdge expected[7] = {{0, 1, -1, 0}, {0, 3, 0, -1}, {1, 2, -1, 1}, {1, 4, 1, 0},
                                {2, 5, -1, 1}, {3, 4, 0, -1}, {4, 5, 1, -1}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(grid->edges[i].startVertex, expected[i].startVertex);
    EXPECT_EQ(grid->edges[i].endVertex, expected[i].endVertex);
    EXPECT_EQ(grid->edges[i].faceA, expected[i].faceA);
    EXPECT_EQ(grid->edges[i].faceB, expected[i].faceB);
  }
  for (int i = 0; i < 6; ++i) EXPECT_EQ(grid->vertices[i].materialIndex, i);
  EXPECT_EQ(grid->faces[0].materialIndex, 0);
  EXPECT_EQ(grid->faces[1].materialIndex, 1);

  // Checkerboard over rows: row 1 starts with 1. Row heights are added up from the bottom.
  const MeshGeometry* big = buildGridMesh(root_, 6.0f, 1.0f, CellCount{3}, CellCount{3});
  ASSERT_NE(big, nullptr);
  const int32_t materials[9] = {0, 1, 0, 1, 0, 1, 0, 1, 0};
  for (int f = 0; f < 9; ++f) EXPECT_EQ(big->faces[f].materialIndex, materials[f]) << "face " << f;
  const float third = 1.0f / 3.0f;
  EXPECT_EQ(big->vertices[12].y, -0.5f + third + third + third);
  EXPECT_EQ(big->vertices[13].x, 1.0f * 2.0f - 3.0f);
}

TEST_F(MeshGeneratorTest, OddSplitDiscSplitsAtTheRoundedDownHalf) {
  const MeshGeometry* mesh = buildSplitDiscMesh(root_, PointCount{5}, 4.0f);
  ASSERT_NE(mesh, nullptr);
  ASSERT_EQ(mesh->vertexCount, 9);
  ASSERT_EQ(mesh->edgeCount, 11);
  const int32_t rimFace[5] = {0, 0, 1, 1, 1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(mesh->edges[k].faceB, rimFace[k]) << "rim edge " << k;
  EXPECT_EQ(mesh->edges[5 + 3].startVertex, 7);  // diamond bottom ...
  EXPECT_EQ(mesh->edges[5 + 3].endVertex, 2);    // ... to rim vertex 5 / 2
  // The right half has one rim segment more than the left (less twice the sliver between the
  // centre, the diamond's bottom and rim vertex 2); with the diamond they cover the pentagon.
  const double left = test::boundaryArea(*mesh, 0);
  const double right = test::boundaryArea(*mesh, 1);
  const double diamond = test::boundaryArea(*mesh, 2);
  const double segment = 0.5 * 16.0 * std::sin(2.0 * std::numbers::pi / 5);  // one fan triangle
  const double sliver = 0.5 * 0.25 * -mesh->vertices[2].x;
  EXPECT_NEAR(right - left, segment - 2.0 * sliver, 1e-5);
  EXPECT_NEAR(diamond, 2.0 * 0.25 * 0.25, 1e-7);
  EXPECT_NEAR(left + right + diamond, 5 * segment, 1e-5);
}

TEST_F(MeshGeneratorTest, CountsBelowTheMinimumGiveNoMesh) {
  const struct {
    const char* name;
    std::function<MeshGeometry*(AllocNode*)> build;
  } cases[] = {
      {"disc n=2", [](AllocNode* c) { return buildDiscMesh(c, 1.0f, PointCount{2}); }},
      {"disc n=-1", [](AllocNode* c) { return buildDiscMesh(c, 1.0f, PointCount{-1}); }},
      {"ring n=0", [](AllocNode* c) { return buildRingMesh(c, 1.0f, 2.0f, PointCount{0}); }},
      {"double ring n=2", [](AllocNode* c) { return buildDoubleRingMesh(c, 1.0f, 2.0f, 3.0f, PointCount{2}); }},
      {"split disc n=1", [](AllocNode* c) { return buildSplitDiscMesh(c, PointCount{1}, 1.0f); }},
      {"grid nx=0", [](AllocNode* c) { return buildGridMesh(c, 1.0f, 1.0f, CellCount{0}, CellCount{4}); }},
      {"grid ny=-3", [](AllocNode* c) { return buildGridMesh(c, 1.0f, 1.0f, CellCount{4}, CellCount{-3}); }},
      {"disc n=max", [](AllocNode* c) { return buildDiscMesh(c, 1.0f, PointCount{0x7FFFFFFF}); }},
      {"split disc n=max", [](AllocNode* c) { return buildSplitDiscMesh(c, PointCount{0x7FFFFFFF - 3}, 1.0f); }},
      {"grid 65536 x 65536",
       [](AllocNode* c) { return buildGridMesh(c, 1.0f, 1.0f, CellCount{65536}, CellCount{65536}); }},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.build(root_), nullptr) << c.name;
    EXPECT_EQ(root_->container.firstChild, nullptr) << c.name;
  }
  // The smallest working counts build.
  EXPECT_NE(buildSplitDiscMesh(root_, PointCount{2}, 1.0f), nullptr);
  EXPECT_NE(buildDiscMesh(root_, 1.0f, PointCount{3}), nullptr);
  EXPECT_NE(buildGridMesh(root_, 1.0f, 1.0f, CellCount{1}, CellCount{1}), nullptr);
}

TEST_F(MeshGeneratorTest, AllocationFailureGivesNoMesh) {
  for (int fail = 1; fail <= 2; ++fail) {
    blocks_.failAt(blocks_.allocations() + fail);
    EXPECT_EQ(buildStarMesh(root_, 1.0f, 1.0f, 0.25f), nullptr) << fail;
  }
  blocks_.failAt(0);
  EXPECT_NE(buildStarMesh(root_, 1.0f, 1.0f, 0.25f), nullptr);
}

}  // namespace
}  // namespace mb
