#include "render/outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/math_tables.h"
#include "tests/test_support.h"

namespace mb {
namespace {

class OutlineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(0);
    root_ = allocNodeCreate();
  }
  void TearDown() override {
    allocNodeFree(root_);
    EXPECT_EQ(blocks_.live(), 0);
  }
  test::CountingAllocator blocks_;
  AllocNode* root_ = nullptr;
};

TEST_F(OutlineTest, NewOutlineLaysOutTheArraysBehindTheHeader) {
  AllocNode* node = newOutlineGeometry(root_, 5, 3, 2, 0.75f);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(root_->container.lastChild, node);
  const OutlineGeometry* o = outlineOf(node);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->advance, 0.75f);
  EXPECT_EQ(o->pointCapacity, 5);
  EXPECT_EQ(o->pointCount, 0);
  EXPECT_EQ(o->lineCount, 3);
  EXPECT_EQ(o->curveCount, 2);
  const auto* base = reinterpret_cast<const unsigned char*>(o);
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(o->points), base + sizeof(OutlineGeometry));
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(o->lines),
            base + sizeof(OutlineGeometry) + 5 * sizeof(OutlinePoint));
  EXPECT_EQ(reinterpret_cast<const unsigned char*>(o->curves), reinterpret_cast<const unsigned char*>(o->lines + 3));
  EXPECT_EQ(node->data.blockSize, static_cast<int32_t>(sizeof(OutlineGeometry) + 5 * sizeof(OutlinePoint) +
                                                       3 * sizeof(OutlineLine) + 2 * sizeof(OutlineCurve)));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(o->lines[i].startPoint + o->lines[i].endPoint, 0);

  setOutlineLine(node, 2, 4, 1);
  EXPECT_EQ(o->lines[2].startPoint, 4);
  EXPECT_EQ(o->lines[2].endPoint, 1);
  setOutlineCurve(node, 1, 0, 3, 2);
  EXPECT_EQ(o->curves[1].startPoint, 0);
  EXPECT_EQ(o->curves[1].controlPoint, 3);
  EXPECT_EQ(o->curves[1].endPoint, 2);
  setOutlineLine(node, 3, 9, 9);  // outside the array: ignored, nothing written into the curves
  setOutlineCurve(node, -1, 9, 9, 9);
  EXPECT_EQ(o->curves[0].startPoint + o->curves[0].controlPoint + o->curves[0].endPoint, 0);
}

TEST_F(OutlineTest, NewOutlineFailsCleanly) {
  EXPECT_EQ(newOutlineGeometry(root_, -1, 0, 0, 0.0f), nullptr);
  EXPECT_EQ(newOutlineGeometry(root_, 65537, 0, 0, 0.0f), nullptr);
  EXPECT_EQ(newOutlineGeometry(root_, 1, -1, 0, 0.0f), nullptr);
  EXPECT_EQ(newOutlineGeometry(nullptr, 1, 1, 1, 0.0f), nullptr);
  blocks_.failAt(blocks_.allocations() + 2);  // the node succeeds, its block fails
  EXPECT_EQ(newOutlineGeometry(root_, 4, 1, 1, 0.0f), nullptr);
  EXPECT_EQ(root_->container.firstChild, nullptr);
  EXPECT_EQ(blocks_.live(), 1);  // only the root
}

TEST_F(OutlineTest, AddOutlinePointMergesEqualPoints) {
  AllocNode* node = newOutlineGeometry(root_, 6, 0, 0, 0.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y;
    int32_t index;
    int32_t count;  // pointCount afterwards
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0, 1},  {1.0f, 2.0f, 1, 2}, {0.0f, -0.0f, 0, 2},  // -0 equals +0
      {-0.0f, 0.0f, 0, 2}, {1.0f, 2.0f, 1, 2},                       // a duplicate keeps the count
      {nan, 0.0f, 2, 3},   {nan, 0.0f, 3, 4},                        // NaN never matches
      {2.0f, 1.0f, 4, 5},  {1.0f, 2.0f, 1, 5}, {0.5f, 0.5f, 5, 6},  {0.25f, 0.5f, -1, 6},  // full: nothing stored
      {0.5f, 0.5f, 5, 6},                                                                  // a full array still matches
  };
  for (const Case& c : cases) {
    EXPECT_EQ(addOutlinePoint(node, c.x, c.y), c.index) << c.x << "," << c.y;
    EXPECT_EQ(outlineOf(node)->pointCount, c.count);
  }
}

TEST_F(OutlineTest, AddOutlinePointReturnsTheLatestEqualPoint) {
  AllocNode* node = newOutlineGeometry(root_, 3, 0, 0, 0.0f);
  OutlineGeometry* o = outlineOf(node);
  // Builders never store a point twice, but a stored record may; the search runs from the end.
  o->points[0] = {1.0f, 1.0f};
  o->points[1] = {1.0f, 1.0f};
  o->pointCount = 2;
  EXPECT_EQ(addOutlinePoint(node, 1.0f, 1.0f), 1);
  EXPECT_EQ(o->pointCount, 2);
}

TEST_F(OutlineTest, RoundedRectangleOfTheHelpPanel) {
  EXPECT_EQ(turnsToAngleWrapped(1.0f / 24.0f), 178956976u);
  const OutlineGeometry* o = buildRoundedRectOutline(root_, 50.0f, 48.0f, 2.0f);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->pointCount, 28);
  EXPECT_EQ(o->pointCapacity, 28);
  EXPECT_EQ(o->lineCount, 4);
  EXPECT_EQ(o->curveCount, 12);
  EXPECT_EQ(o->advance, 46.0f);
  EXPECT_NEAR(o->points[0].x, -23.0f, 1e-3f);
  EXPECT_NEAR(o->points[0].y, 24.0f, 1e-5f);
  EXPECT_NEAR(o->points[1].x, 23.0f, 1e-3f);
  EXPECT_NEAR(o->points[1].y, 24.0f, 1e-5f);
  // Step 1's control point: 1.0333 r from the top-right centre, 15 degrees clockwise from up.
  EXPECT_NEAR(o->points[2].x, 23.0f + 2.0666f * std::sin(3.14159265f / 12.0f), 1e-3f);
  EXPECT_NEAR(o->points[2].y, 22.0f + 2.0666f * std::cos(3.14159265f / 12.0f), 1e-3f);
  // Right side: point 7 ends the top-right arc, point 8 starts the bottom-right one.
  EXPECT_NEAR(o->points[7].x, 25.0f, 1e-5f);
  EXPECT_NEAR(o->points[7].y, 22.0f, 1e-3f);
  EXPECT_NEAR(o->points[8].x, 25.0f, 1e-5f);
  EXPECT_NEAR(o->points[8].y, -22.0f, 1e-3f);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(o->lines[k].startPoint, 7 * k);
    EXPECT_EQ(o->lines[k].endPoint, 7 * k + 1);
  }
  EXPECT_EQ(o->curves[0].startPoint, 1);
  EXPECT_EQ(o->curves[0].controlPoint, 2);
  EXPECT_EQ(o->curves[0].endPoint, 3);
  EXPECT_EQ(o->curves[11].startPoint, 26);
  EXPECT_EQ(o->curves[11].controlPoint, 27);
  EXPECT_EQ(o->curves[11].endPoint, 0);
  // One closed contour: every point starts exactly one edge and ends exactly one edge.
  int starts[28] = {}, ends[28] = {};
  for (int k = 0; k < 4; ++k) ++starts[o->lines[k].startPoint], ++ends[o->lines[k].endPoint];
  for (int c = 0; c < 12; ++c) ++starts[o->curves[c].startPoint], ++ends[o->curves[c].endPoint];
  for (int p = 0; p < 28; ++p) EXPECT_EQ(starts[p] - ends[p], 0) << p;
}

TEST_F(OutlineTest, RoundedRectangleRejectsSizesWithoutStraightSides) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float sizes[][3] = {{4.0f, 10.0f, 2.0f}, {10.0f, 4.0f, 2.0f}, {10.0f, 10.0f, 0.0f}, {nan, 10.0f, 1.0f}};
  for (const auto& s : sizes) EXPECT_EQ(buildRoundedRectOutline(root_, s[0], s[1], s[2]), nullptr);
  EXPECT_EQ(root_->container.firstChild, nullptr);
}

TEST_F(OutlineTest, WindingOfTheFirstThreePoints) {
  struct Case {
    const char* name;
    int count;
    OutlinePoint p[3];
    bool clockwise;
  };
  const Case cases[] = {
      {"clockwise triangle", 3, {{0, 0}, {0, 1}, {1, 0}}, true},
      {"counter-clockwise triangle", 3, {{0, 0}, {1, 0}, {0, 1}}, false},
      {"collinear", 3, {{0, 0}, {1, 1}, {2, 2}}, true},
      {"two points", 2, {{0, 0}, {1, 0}}, true},
      {"no points", 0, {}, true},
  };
  for (const Case& c : cases) {
    AllocNode* node = newOutlineGeometry(root_, 3, 0, 0, 0.0f);
    for (int i = 0; i < c.count; ++i) addOutlinePoint(node, c.p[i].x, c.p[i].y);
    EXPECT_EQ(outlineIsClockwise(node), c.clockwise) << c.name;
    EXPECT_EQ(root_->container.firstChild, nullptr) << c.name << ": the node is freed";
  }
  const OutlineGeometry* rect = buildRoundedRectOutline(root_, 50.0f, 48.0f, 2.0f);
  ASSERT_NE(rect, nullptr);
  EXPECT_TRUE(outlineIsClockwise(root_->container.firstChild));
  EXPECT_TRUE(outlineIsClockwise(nullptr));
  EXPECT_EQ(blocks_.live(), 1);
}

}  // namespace
}  // namespace mb
