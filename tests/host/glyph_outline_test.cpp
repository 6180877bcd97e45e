#include "host/glyph_outline.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/alloc_tree.h"
#include "render/outline.h"
#include "tests/host/native_glyph_builder.h"
#include "tests/host/outline_text.h"
#include "tests/test_support.h"

namespace mb {
namespace {

using test::NativeGlyphBuilder;

class GlyphOutlineTest : public ::testing::Test {
 protected:
  void SetUp() override { root_ = allocNodeCreate(); }
  void TearDown() override {
    allocNodeFree(root_);
    EXPECT_EQ(blocks_.live(), 0);
  }
  std::string convert(const std::vector<uint8_t>& bytes, bool keepDirection = true, float advance = 0.5f) {
    AllocNode* node =
        convertNativeGlyph(root_, bytes.data(), static_cast<uint32_t>(bytes.size()), advance, keepDirection);
    return test::outlineText(outlineOf(node));
  }
  test::CountingAllocator blocks_;
  AllocNode* root_ = nullptr;
};

// The three-point spline of the tests: from (0,0) with B0 (0,1), B1 (1,1), B2 (1,0).
NativeGlyphBuilder threePointSpline() {
  NativeGlyphBuilder b;
  b.contour({0, 0}).spline({{0, 1}, {1, 1}, {1, 0}});
  return b;
}

struct BufferCase {
  const char* name;
  std::function<std::vector<uint8_t>()> bytes;
  bool keepDirection;
  const char* outline;
};

TEST_F(GlyphOutlineTest, HandMadeBuffersGiveTheirOutlinesOrNone) {
  const BufferCase cases[] = {
      // Two curves through the implied midpoint (0.5,1), then the closing line back to the start.
      {"three-point spline", [] { return threePointSpline().bytes(); }, true,
       "cap 5 | P (0,0) (0,1) (1,1) (0.5,1) (1,0) | L 4-0 | C 0~1>3 3~2>4 | adv 0.5"},
      // Every edge reversed: lines and curves run end to start, control points unchanged.
      {"three-point spline reversed", [] { return threePointSpline().bytes(); }, false,
       "cap 5 | P (0,0) (0,1) (1,1) (0.5,1) (1,0) | L 0-4 | C 3~1>0 4~2>3 | adv 0.5"},
      {"closed contour gets no closing line",
       [] {
         NativeGlyphBuilder b;
         return b.contour({0, 0}).line({{0, 1}, {1, 1}, {1, 0}, {0, 0}}).bytes();
       },
       true, "cap 5 | P (0,0) (0,1) (1,1) (1,0) | L 0-1 1-2 2-3 3-0 | C | adv 0.5"},
      // Repeated points and a curve that returns to where it started are dropped; the control
      // point of that curve is still stored.
      {"zero-length segments",
       [] {
         NativeGlyphBuilder b;
         return b.contour({0, 0}).line({{0, 0}, {0, 1}, {0, 1}, {1, 1}}).spline({{2, 2}, {1, 1}}).bytes();
       },
       true, "cap 7 | P (0,0) (0,1) (1,1) (2,2) | L 0-1 1-2 2-0 | C | adv 0.5"},
      {"empty curve record",
       [] {
         NativeGlyphBuilder b;
         return b.contour({0, 0}).line({}).line({{0, 1}, {1, 0}}).bytes();
       },
       true, "cap 3 | P (0,0) (0,1) (1,0) | L 0-1 1-2 2-0 | C | adv 0.5"},
      {"unknown record type skipped whole",
       [] {
         NativeGlyphBuilder b;
         return b.contour({0, 0}).line({{0, 1}}).record(3, {{5, 5}, {6, 6}, {1, 1}}).line({{1, 0}}).bytes();
       },
       true, "cap 3 | P (0,0) (0,1) (1,0) | L 0-1 1-2 2-0 | C | adv 0.5"},
      {"one-point spline is a line",
       [] {
         NativeGlyphBuilder b;
         return b.contour({0, 0}).spline({{0, 1}}).line({{1, 0}}).bytes();
       },
       true, "cap 3 | P (0,0) (0,1) (1,0) | L 0-1 1-2 2-0 | C | adv 0.5"},
      // Two contours; equal points of the whole glyph share one index.
      {"contours share equal points",
       [] {
         NativeGlyphBuilder b;
         return b.contour({0, 0}).line({{0, 1}, {1, 0}}).contour({1, 0}).line({{2, 1}, {2, 0}}).bytes();
       },
       true, "cap 6 | P (0,0) (0,1) (1,0) (2,1) (2,0) | L 0-1 1-2 2-0 2-3 3-4 4-2 | C | adv 0.5"},
      {"empty data: no points, the advance", [] { return std::vector<uint8_t>{}; }, true,
       "cap 0 | P | L | C | adv 0.5"},
      {"truncated buffer",
       [] {
         auto bytes = threePointSpline().bytes();
         bytes.resize(bytes.size() - 4);
         return bytes;
       },
       true, "none"},
      {"contour size larger than the buffer",
       [] {
         NativeGlyphBuilder b = threePointSpline();
         return b.contourSize(16 + 4 + 3 * 8 + 8).bytes();
       },
       true, "none"},
      {"contour size smaller than its header",
       [] {
         NativeGlyphBuilder b = threePointSpline();
         return b.contourSize(8).bytes();
       },
       true, "none"},
      {"curve record longer than its contour",
       [] {
         NativeGlyphBuilder b = threePointSpline();
         return b.contourSize(16 + 4 + 2 * 8).bytes();
       },
       true, "none"},
      {"half a curve header at the contour's end",
       [] {
         NativeGlyphBuilder b = threePointSpline();
         auto bytes = b.contourSize(16 + 4 + 3 * 8 + 2).bytes();
         bytes.insert(bytes.end(), {1, 0});
         return bytes;
       },
       true, "none"},
      // The contour ends where the buffer ends; its record claims one point more than is left.
      {"point count past a contour at the buffer's end",
       [] {
         auto bytes = threePointSpline().bytes();
         bytes[16 + 2] = 4;
         return bytes;
       },
       true, "none"},
      {"bytes after the last contour",
       [] {
         auto bytes = threePointSpline().bytes();
         bytes.insert(bytes.end(), 8, 0);
         return bytes;
       },
       true, "none"},
  };
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(convert(c.bytes(), c.keepDirection), c.outline);
  }
}

TEST_F(GlyphOutlineTest, CountsAreExactWhenNoPointRepeats) {
  // A quadratic spline of five control points and a line: 1 + 6 + 4 implied points, 5 curves,
  // 2 lines (the line and the closing one).
  NativeGlyphBuilder b;
  auto bytes = b.contour({0, 0}).spline({{0, 1}, {1, 2}, {2, 2}, {3, 1}, {3, 0}, {2, -1}}).line({{1, -1}}).bytes();
  AllocNode* node = convertNativeGlyph(root_, bytes.data(), static_cast<uint32_t>(bytes.size()), 1.0f, true);
  const OutlineGeometry* o = outlineOf(node);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->pointCapacity, 12);
  EXPECT_EQ(o->pointCount, 12);
  EXPECT_EQ(o->curveCount, 5);
  EXPECT_EQ(o->lineCount, 2);
  // Every edge index lies below pointCount and contours chain end to start.
  for (int32_t i = 0; i + 1 < o->curveCount; ++i) EXPECT_EQ(o->curves[i].endPoint, o->curves[i + 1].startPoint);
  EXPECT_EQ(o->curves[4].endPoint, o->lines[0].startPoint);
  EXPECT_EQ(o->lines[1].endPoint, o->curves[0].startPoint);
}

TEST_F(GlyphOutlineTest, FailedAllocationGivesNoGlyphAndLeavesNothing) {
  auto bytes = threePointSpline().bytes();
  blocks_.failAt(blocks_.allocations() + 1);
  EXPECT_EQ(convertNativeGlyph(root_, bytes.data(), static_cast<uint32_t>(bytes.size()), 1.0f, true), nullptr);
  blocks_.failAt(blocks_.allocations() + 2);
  EXPECT_EQ(convertNativeGlyph(root_, bytes.data(), static_cast<uint32_t>(bytes.size()), 1.0f, true), nullptr);
  EXPECT_EQ(root_->container.firstChild, nullptr);
}

TEST_F(GlyphOutlineTest, MorePointsThanSixteenBitIndicesGiveNoGlyph) {
  // The start point and two line records of 32768 points each: 65537 points.
  std::vector<uint8_t> bytes;
  auto put32 = [&bytes](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  const uint32_t perRecord = 32768;
  put32(16 + 2 * (4 + perRecord * 8));
  put32(24);
  put32(0);
  put32(0);
  for (uint32_t r = 0; r < 2; ++r) {
    put32(1u | (perRecord << 16));
    for (uint32_t i = 0; i < perRecord; ++i) {
      put32(r * perRecord + i + 1);
      put32(0);
    }
  }
  EXPECT_EQ(convertNativeGlyph(root_, bytes.data(), static_cast<uint32_t>(bytes.size()), 1.0f, true), nullptr);
  EXPECT_EQ(root_->container.firstChild, nullptr);
}

TEST(GlyphFixedPoint, ConversionsScaleAndTruncate) {
  float x = 0, y = 0;
  convertFixedPoint({64 << 16, -(32 << 16)}, &x, &y);  // 64 and -32 pixels
  EXPECT_EQ(x, 1.0f);
  EXPECT_EQ(y, -0.5f);
  convertFixedPoint({1, INT32_MIN}, &x, &y);
  EXPECT_EQ(x, 1.0f / 4194304.0f);
  EXPECT_EQ(y, -512.0f);
  EXPECT_EQ(convertToFixed(1.0f), 0x10000);
  EXPECT_EQ(convertToFixed(-1.5f), -0x18000);
  EXPECT_EQ(convertToFixed(1.0f / 131072.0f * 3.0f), 1);  // 1.5 / 65536 truncates to 1
  EXPECT_EQ(convertToFixed(-1.0f / 131072.0f * 3.0f), -1);
}

}  // namespace
}  // namespace mb
