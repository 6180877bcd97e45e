// Span records and lists: making, emptying and compositing them.
#include "render/span_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>

#include "tests/render/raster_fixture.h"

namespace mb {
namespace {

// Span records made by hand in the span pool.
class SpanListTest : public test::RasterFixture {
 protected:
  void SetUp() override {
    RasterFixture::SetUp();
    enterSpanPoolMode();
  }
  static SpanRecord* record(int32_t length, std::initializer_list<float> left, std::initializer_list<float> right,
                            SpanRecord* next) {
    SpanRecord* r = allocSpan();
    r->next = next;
    r->length = length;
    r->lengthFloat = static_cast<float>(length);
    std::copy(left.begin(), left.end(), r->leftColour);
    if (right.size() == 4) std::copy(right.begin(), right.end(), r->rightColour);
    r->slopesValid = 0;
    return r;
  }
  static SpanRecord* endRecord() { return record(0, {0, 0, 0, 0}, {}, nullptr); }
  static void expectColour(const float* actual, std::initializer_list<float> expected, const char* what) {
    int i = 0;
    for (float e : expected) EXPECT_EQ(actual[i++], e) << what << " [" << i - 1 << "]";
  }
};

// compositeBehind on a row span list, one case per relation of the row piece to the layer's record.
class CompositeBehindTest : public SpanListTest {
 protected:
  // The row `pieces` with the layer's records composited behind it, one after another.
  std::vector<RowSpan> composite(const std::vector<RowSpan>& pieces, std::initializer_list<SpanRecord*> layer) {
    RowSpanList in{};
    for (const RowSpan& p : pieces) EXPECT_TRUE(appendRowSpan(&in, p));
    RowComposite row = beginRowComposite(&in, &out_);
    for (SpanRecord* s : layer) compositeBehind(row, s);
    EXPECT_TRUE(endRowComposite(row));
    EXPECT_EQ(in.first, nullptr);  // every chunk of the row so far is passed
    return rowOf(out_);
  }
  static RowSpan piece(int32_t length, std::initializer_list<float> left, std::initializer_list<float> right) {
    RowSpan r{};
    r.length = length;
    std::copy(left.begin(), left.end(), r.leftColour);
    if (right.size() == 4) std::copy(right.begin(), right.end(), r.rightColour);
    return r;
  }
  RowSpanList out_{};
};

constexpr std::initializer_list<float> kU0 = {0.5f, 0.5f, 0.0f, 0.0f};
constexpr std::initializer_list<float> kU1 = {0.25f, 0.0f, 0.5f, 0.0f};
constexpr std::initializer_list<float> kV0 = {0.5f, 0.0f, 0.0f, 0.5f};
constexpr std::initializer_list<float> kV1 = {0.0f, 0.0f, 1.0f, 0.0f};

TEST_F(CompositeBehindTest, PastTheEndOfTheRowTheRowTakesTheLayersRecord) {
  const auto row = composite({}, {record(600, kV0, kV1, nullptr)});
  ASSERT_EQ(row.size(), 1u);
  EXPECT_EQ(row[0].length, 600);
  expectColour(row[0].leftColour, kV0, "left");
  expectColour(row[0].rightColour, kV1, "right");
}

TEST_F(CompositeBehindTest, AShorterThenAnEqualRowPieceTakeTheLayersValuesAtTheirEnds) {
  const auto row = composite({piece(256, kU0, {}), piece(768, kU0, kU1)}, {record(1024, kV0, kV1, nullptr)});
  ASSERT_EQ(row.size(), 2u);
  // Behind u: u.rgb += v.rgb x u.T, u.T x= v.T. The layer's value at 256 is 0.75 V0 + 0.25 V1.
  expectColour(row[0].leftColour, {0.25f, 0.5f, 0.0f, 0.25f}, "short piece");
  expectColour(row[1].leftColour, {0.1875f, 0.5f, 0.125f, 0.1875f}, "long piece, left");
  expectColour(row[1].rightColour, {0.0f, 0.0f, 0.75f, 0.0f}, "long piece, right");
  EXPECT_EQ(row[0].length + row[1].length, 1024);
}

TEST_F(CompositeBehindTest, ALongerRowPieceIsSplitAtTheLayersEnd) {
  auto row = composite({piece(1024, kU0, kU1)}, {record(512, kV0, kV1, nullptr)});
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0].length, 512);
  EXPECT_EQ(row[1].length, 512);
  expectColour(row[1].leftColour, {0.375f, 0.25f, 0.25f, 0.0f}, "rest, left: the row's value at the split");
  expectColour(row[1].rightColour, kU1, "rest, right");
  expectColour(row[0].leftColour, {0.25f, 0.5f, 0.0f, 0.25f}, "left");
  expectColour(row[0].rightColour, {0.0f, 0.25f, 0.625f, 0.0f}, "right: the layer's right end behind the split value");

  // A short layer record splits a short row piece and keeps one colour.
  row = composite({piece(200, kU0, {})}, {record(50, kV1, {}, nullptr)});
  ASSERT_EQ(row.size(), 2u);
  EXPECT_EQ(row[0].length, 50);
  EXPECT_EQ(row[1].length, 150);
  expectColour(row[1].leftColour, kU0, "short rest");
  expectColour(row[0].leftColour, {0.0f, 0.5f, 0.5f, 0.0f}, "short");
}

// A row takes chunks from the span pool as it needs them, and the chunks a composite passes are
// taken again before the pool gives fresh memory. A pool that cannot give a chunk leaves the row
// short: the last piece takes the rest.
TEST_F(CompositeBehindTest, TheRowTakesChunksAsItNeedsThemAndReusesThePassedOnes) {
  std::vector<SpanRecord*> layer;
  for (int i = 0; i < 100; ++i) layer.push_back(record(10 + i % 7, kV0, {}, nullptr));
  std::vector<RowSpan> pieces;
  for (int i = 0; i < 100; ++i) pieces.push_back(piece(10 + i % 7, kU0, {}));
  RowSpanList in{};
  for (const RowSpan& p : pieces) ASSERT_TRUE(appendRowSpan(&in, p));
  const uintptr_t bump = gRenderArena.spanBump;
  RowComposite c = beginRowComposite(&in, &out_);
  for (SpanRecord* s : layer) compositeBehind(c, s);
  EXPECT_TRUE(endRowComposite(c));
  const auto out = rowOf(out_);
  ASSERT_EQ(out.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(out[static_cast<size_t>(i)].length, 10 + i % 7) << i;
  // 100 pieces need four chunks: only the first is fresh memory, the others are the chunks of the
  // row so far, passed by then.
  EXPECT_GE(gRenderArena.spanBump - bump, sizeof(RowChunk));
  EXPECT_LT(gRenderArena.spanBump - bump, 2 * sizeof(RowChunk));

  RowSpanList full{};
  while (allocSpan()) {
  }
  RowSpanList empty{};
  emptyRowList(&out_);
  while (gRenderArena.freeRowChunks)
    gRenderArena.freeRowChunks = static_cast<RowChunk*>(gRenderArena.freeRowChunks)->next;
  c = beginRowComposite(&empty, &full);
  for (SpanRecord* s : layer) compositeBehind(c, s);
  endRowComposite(c);
  EXPECT_EQ(full.first, nullptr);
}

// Emptying a list gives every record behind its head back to the pool, and the head closes it.
TEST_F(SpanListTest, ResetReturnsTheRecordsBehindToThePool) {
  SpanRecord* end = endRecord();
  SpanRecord* r2 = record(300, kU0, kU1, end);
  SpanRecord* r1 = record(100, kU0, {}, r2);
  SpanRecord* head = record(700, kV0, kV1, r1);
  resetSpanList(head);
  EXPECT_EQ(head->next, nullptr);
  EXPECT_EQ(head->length, 0);
  EXPECT_EQ(head->lengthFloat, 0.0f);
  EXPECT_EQ(head->slopesValid, 0);
  const std::set<SpanRecord*> released = {allocSpan(), allocSpan(), allocSpan()};
  EXPECT_EQ(released, (std::set<SpanRecord*>{r1, r2, end}));
}

// A new list takes two records, or none when the pool cannot give both.
TEST_F(SpanListTest, NewListTakesTwoRecordsOrNone) {
  for (int32_t left : {0, 1, 2}) {
    SCOPED_TRACE(left);
    beginRenderFrame();
    enterSpanPoolMode();
    while (reserveSpans(left + 1)) allocSpan();  // leaves exactly `left` records
    SpanRecord* head = newSpanList();
    ASSERT_EQ(head != nullptr, left == 2);
    if (head) {
      ASSERT_NE(head->next, nullptr);
      for (const SpanRecord* r : {head, head->next}) {
        EXPECT_EQ(r->length, 0);
        EXPECT_EQ(r->lengthFloat, 0.0f);
        EXPECT_EQ(r->slopesValid, 0);
      }
      EXPECT_EQ(head->next->next, nullptr);
    }
    int32_t remaining = 0;
    while (allocSpan()) ++remaining;
    EXPECT_EQ(remaining, left == 2 ? 0 : left);
  }
}

}  // namespace
}  // namespace mb
