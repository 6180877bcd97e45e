#include "render/arena.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "render/render_layer.h"

namespace mb {
namespace {

// A render arena inside a larger buffer whose margins hold a guard pattern.
class ArenaTest : public ::testing::Test {
 protected:
  static constexpr size_t kGuard = 4096;
  static constexpr uint8_t kPattern = 0xA5;
  void SetUp() override { makeArena(kRenderArenaSize); }
  void makeArena(size_t size) {
    buffer.assign(size + 2 * kGuard, kPattern);
    initRenderer(buffer.data() + kGuard, size);
  }
  bool guardsIntact() const {
    const size_t size = buffer.size() - 2 * kGuard;
    for (size_t i = 0; i < kGuard; ++i)
      if (buffer[i] != kPattern || buffer[kGuard + size + i] != kPattern) return false;
    return true;
  }
  uintptr_t end() const { return reinterpret_cast<uintptr_t>(buffer.data()) + buffer.size() - kGuard; }
  std::vector<uint8_t> buffer;
};

TEST(Viewport, Values640x480) {
  // The units of the picture: the divisions in double, rounded to single.
  setViewportForPicture(640, 480);
  EXPECT_EQ(gViewport.xScale, 1638.4f);
  EXPECT_EQ(gViewport.outputWidthX, 163840.0f);
  EXPECT_EQ(gViewport.screenCentreX, 81920.0f);
  EXPECT_EQ(gViewport.rightBorderBits, 0x4B428000);
  EXPECT_EQ(gViewport.leftBorderBits, 0x4B400000);
  EXPECT_EQ(gViewport.yScale, -6.4f);
  EXPECT_EQ(gViewport.screenCentreY, 240.0f);
  EXPECT_EQ(gViewport.outputHeight, 480);
  EXPECT_EQ(gViewport.outputHeightFloat, 480.0f);
}

TEST(Viewport, ScalesUseTheReciprocalsOfTheUnits) {
  // 256 / xUnit and -1 / yUnit, not 2.56 * w and -h / 75: the two differ in float for these sizes.
  struct Case {
    int32_t w, h;
  };
  for (Case c : {Case{3, 7}, Case{1000, 333}, Case{1, 1}, Case{4096, 2160}}) {
    const float xUnit = static_cast<float>(100.0 / c.w), yUnit = static_cast<float>(75.0 / c.h);
    setViewport(xUnit, yUnit, c.w, c.h);
    EXPECT_EQ(gViewport.xScale, 256.0f / xUnit) << c.w;
    EXPECT_EQ(gViewport.yScale, -1.0f / yUnit) << c.h;
    EXPECT_EQ(gViewport.rightBorderBits, std::bit_cast<int32_t>(c.w * 256.0f + 12582912.0f));
  }
  setViewportForPicture(3, 1);
  EXPECT_NE(gViewport.xScale, 2.56f * 3);  // the forms really differ here
}

TEST_F(ArenaTest, InitRendererLaysOutTheAreaAndTheCoverageTable) {
  EXPECT_EQ(gRenderArena.arenaBase, buffer.data() + kGuard);  // vector data is aligned for any record
  EXPECT_EQ(gRenderArena.arenaSize, kRenderArenaSize);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(gRenderArena.scratchBase), end() - kScratchSize);
  EXPECT_EQ(gRenderArena.scratchCursor, gRenderArena.scratchBase);
  EXPECT_EQ(gRenderArena.arenaCursor, reinterpret_cast<uintptr_t>(gRenderArena.arenaBase));
  EXPECT_EQ(gRenderArena.layerList, nullptr);
  EXPECT_EQ(gCoverageTable[0], 2.0f / 256);
  EXPECT_EQ(gCoverageTable[1], 6.0f / 256);
  EXPECT_EQ(gCoverageTable[63], 254.0f / 256);

  // An unaligned start is rounded up to the arena step; the end stays.
  initRenderer(buffer.data() + kGuard + 1, kRenderArenaSize - 1);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(gRenderArena.arenaBase) % kArenaStep, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(gRenderArena.arenaBase) + gRenderArena.arenaSize, end());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(gRenderArena.scratchBase) % kArenaStep, 0u);
}

TEST_F(ArenaTest, BeginRenderFrameTwiceLeavesAnEmptyFrame) {
  ASSERT_NE(allocRenderRecord(100), nullptr);
  ASSERT_NE(allocScratch(100), nullptr);
  gRenderArena.layerList = static_cast<RenderLayer*>(allocRenderRecord(sizeof(RenderLayer)));
  enterSpanPoolMode();
  ASSERT_NE(allocSpan(), nullptr);
  for (int i = 0; i < 2; ++i) {
    beginRenderFrame();
    EXPECT_EQ(gRenderArena.layerList, nullptr);
    EXPECT_EQ(gRenderArena.arenaCursor, reinterpret_cast<uintptr_t>(gRenderArena.arenaBase));
    EXPECT_EQ(gRenderArena.scratchCursor, gRenderArena.scratchBase);
    EXPECT_FALSE(gRenderArena.overflow);
  }
  // Records start at the base again.
  EXPECT_EQ(allocRenderRecord(8), gRenderArena.arenaBase);
}

TEST_F(ArenaTest, RecordsAndScratchAdvanceInArenaStepsAndStopAtTheirLimits) {
  auto* a = static_cast<uint8_t*>(allocRenderRecord(1));
  auto* b = static_cast<uint8_t*>(allocRenderRecord(kArenaStep + 1));
  auto* c = static_cast<uint8_t*>(allocRenderRecord(0));
  EXPECT_EQ(a, gRenderArena.arenaBase);
  EXPECT_EQ(b, a + kArenaStep);
  EXPECT_EQ(c, b + 2 * kArenaStep);

  // Fill the record area exactly; the next request fails without moving the cursor.
  const size_t left = reinterpret_cast<uintptr_t>(gRenderArena.scratchBase) - gRenderArena.arenaCursor;
  EXPECT_NE(allocRenderRecord(left), nullptr);
  EXPECT_EQ(gRenderArena.arenaCursor, reinterpret_cast<uintptr_t>(gRenderArena.scratchBase));
  EXPECT_FALSE(gRenderArena.overflow);
  EXPECT_EQ(allocRenderRecord(1), nullptr);
  EXPECT_EQ(allocRenderRecord(SIZE_MAX), nullptr);
  EXPECT_TRUE(gRenderArena.overflow);
  EXPECT_EQ(gRenderArena.arenaCursor, reinterpret_cast<uintptr_t>(gRenderArena.scratchBase));

  // The scratch area ends at the end of the arena; resetScratch starts it again.
  gRenderArena.overflow = false;
  EXPECT_EQ(allocScratch(kScratchSize), gRenderArena.scratchBase);
  EXPECT_EQ(allocScratch(1), nullptr);
  EXPECT_EQ(allocScratch(SIZE_MAX - 7), nullptr);
  EXPECT_TRUE(gRenderArena.overflow);
  resetScratch();
  EXPECT_EQ(allocScratch(16), gRenderArena.scratchBase);
  EXPECT_TRUE(guardsIntact());
}

TEST_F(ArenaTest, ReleasedSpansComeBackInChainOrderThenBumpingResumes) {
  allocRenderRecord(3 * kArenaStep);  // the frame's records
  const uintptr_t poolStart = gRenderArena.arenaCursor;
  enterSpanPoolMode();
  enterSpanPoolMode();  // a second call changes nothing
  EXPECT_EQ(gRenderArena.arenaCursor, poolStart + 1);
  SpanRecord* s[5];
  for (auto& p : s) p = allocSpan();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(reinterpret_cast<uintptr_t>(s[i]), poolStart + i * kSpanStep) << i;
  EXPECT_EQ(gRenderArena.arenaCursor, poolStart + 5 * kSpanStep + 1);

  // Release the chain s3 -> s1 -> s4.
  s[3]->next = s[1];
  s[1]->next = s[4];
  releaseSpans(s[3], s[4]);
  EXPECT_EQ(allocSpan(), s[3]);
  EXPECT_EQ(allocSpan(), s[1]);
  EXPECT_EQ(allocSpan(), s[4]);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(allocSpan()), poolStart + 5 * kSpanStep);  // where it stopped

  // Two chains released one after the other come back newest first.
  s[0]->next = nullptr;
  releaseSpans(s[0], s[0]);
  s[2]->next = nullptr;
  releaseSpans(s[2], s[2]);
  EXPECT_EQ(allocSpan(), s[2]);
  EXPECT_EQ(allocSpan(), s[0]);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(allocSpan()), poolStart + 6 * kSpanStep);
}

TEST_F(ArenaTest, TheSpanPoolReservesAndNeverRunsPastTheArena) {
  allocRenderRecord(reinterpret_cast<uintptr_t>(gRenderArena.scratchBase) - gRenderArena.arenaCursor);
  EXPECT_FALSE(reserveSpans(1));  // not in pool mode yet
  EXPECT_EQ(allocSpan(), nullptr);
  enterSpanPoolMode();
  const int32_t room = static_cast<int32_t>((end() - (gRenderArena.arenaCursor - 1)) / kSpanStep);
  EXPECT_TRUE(reserveSpans(room));
  EXPECT_FALSE(reserveSpans(room + 1));
  std::vector<SpanRecord*> spans;
  for (int i = 0; i < room; ++i) {
    SpanRecord* s = allocSpan();
    ASSERT_NE(s, nullptr) << i;
    std::memset(s, 0x3C, sizeof *s);  // the raster stage may write every byte
    spans.push_back(s);
  }
  EXPECT_FALSE(reserveSpans(1));
  EXPECT_EQ(allocSpan(), nullptr);
  EXPECT_TRUE(reserveSpans(0));
  // Released records are handed out again even when no fresh memory is left.
  spans[7]->next = nullptr;
  releaseSpans(spans[7], spans[7]);
  EXPECT_EQ(allocSpan(), spans[7]);
  EXPECT_EQ(allocSpan(), nullptr);
  // No record may be made while the pool is in use.
  EXPECT_EQ(allocRenderRecord(4), nullptr);
  EXPECT_TRUE(guardsIntact());
}

// Record sizes of the i686 build (4-byte pointers), measured there: this test checks them under
// wine. Every 64-bit record rounded to its arena step must be at most kRenderArenaScale times
// the i686 one rounded to 8, so that the scaled arena holds every frame the i686 arena holds.
TEST(ArenaSizing, TheArenaHoldsTheSameFramesOnEveryPointerSize) {
  struct Case {
    const char* name;
    size_t size;
    size_t i686;
  };
  const Case cases[] = {
      {"RenderLayer", sizeof(RenderLayer), 156},
      {"BandEvent", sizeof(BandEvent), 12},
      {"band event list entry", sizeof(BandEvent*), 4},
      {"ScreenVertex", sizeof(ScreenVertex), 48},
      {"RasterPolygon", kRasterPolygonBytes, 52},
      {"RasterPolygon short", kRasterPolygonShortBytes, 36},
      {"RasterEdge single-row", kRasterEdgeSingleRowBytes, 56},
      {"RasterEdge linear", kRasterEdgeLinearBytes, 68},
      {"RasterEdge disc", kRasterEdgeDiscBytes, 76},
      {"RasterEdge colour", kRasterEdgeColourBytes, 84},
      {"SpanRecord", sizeof(SpanRecord), 64},
      {"material table entry", 4 * sizeof(float), 16},
  };
  constexpr size_t kI686Step = 8;
  for (const Case& c : cases) {
    if (sizeof(void*) == 4) {
      EXPECT_EQ(kArenaStep, kI686Step);
      EXPECT_EQ(c.size, c.i686) << c.name;
    }
    const size_t i686Rounded = (c.i686 + kI686Step - 1) & ~(kI686Step - 1);
    // A list of n entries is rounded once as a whole; n = 1 is the worst case.
    EXPECT_LE(roundToArenaStep(c.size), kRenderArenaScale * i686Rounded) << c.name;
  }
  EXPECT_EQ(kRenderArenaSize, kI686RenderArenaSize * kRenderArenaScale);
  EXPECT_EQ(kScratchSize, 400000u * kRenderArenaScale);
}

}  // namespace
}  // namespace mb
