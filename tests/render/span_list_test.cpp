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

// compositeBehind on a row span list, one case per relation of the row record to the layer's.
using CompositeBehindTest = SpanListTest;

constexpr std::initializer_list<float> kU0 = {0.5f, 0.5f, 0.0f, 0.0f};
constexpr std::initializer_list<float> kU1 = {0.25f, 0.0f, 0.5f, 0.0f};
constexpr std::initializer_list<float> kV0 = {0.5f, 0.0f, 0.0f, 0.5f};
constexpr std::initializer_list<float> kV1 = {0.0f, 0.0f, 1.0f, 0.0f};

TEST_F(CompositeBehindTest, AtTheEndRecordTheRowTakesTheLayersRecord) {
  SpanRecord* spare = endRecord();
  SpanRecord* end = record(0, {0, 0, 0, 0}, {}, spare);
  SpanRecord* s = record(600, kV0, kV1, nullptr);
  SpanRecord* after = compositeBehind(end, s);
  EXPECT_EQ(end->length, 600);
  EXPECT_EQ(end->lengthFloat, 600.0f);
  expectColour(end->leftColour, kV0, "left");
  expectColour(end->rightColour, kV1, "right");
  EXPECT_EQ(end->slopesValid, 0);
  ASSERT_EQ(end->next, after);
  EXPECT_EQ(after->length, 0);
  EXPECT_EQ(after->next, spare);  // the spare stays behind the new end record
}

TEST_F(CompositeBehindTest, AShorterThenAnEqualRowRecordTakeTheLayersValuesAtTheirEnds) {
  SpanRecord* end = endRecord();
  SpanRecord* r2 = record(768, kU0, kU1, end);
  SpanRecord* r1 = record(256, kU0, {}, r2);
  SpanRecord* s = record(1024, kV0, kV1, nullptr);
  EXPECT_EQ(compositeBehind(r1, s), end);
  // Behind u: u.rgb += v.rgb x u.T, u.T x= v.T. The layer's value at 256 is 0.75 V0 + 0.25 V1.
  expectColour(r1->leftColour, {0.25f, 0.5f, 0.0f, 0.25f}, "short record");
  expectColour(r2->leftColour, {0.1875f, 0.5f, 0.125f, 0.1875f}, "long record, left");
  expectColour(r2->rightColour, {0.0f, 0.0f, 0.75f, 0.0f}, "long record, right");
  EXPECT_EQ(r2->slopesValid, 0);
  EXPECT_EQ(r1->length + r2->length, 1024);
}

TEST_F(CompositeBehindTest, ALongerRowRecordIsSplitAtTheLayersEnd) {
  SpanRecord* end = endRecord();
  SpanRecord* r = record(1024, kU0, kU1, end);
  SpanRecord* s = record(512, kV0, kV1, nullptr);
  SpanRecord* n = compositeBehind(r, s);
  ASSERT_EQ(r->next, n);
  EXPECT_EQ(n->next, end);
  EXPECT_EQ(r->length, 512);
  EXPECT_EQ(n->length, 512);
  EXPECT_EQ(n->lengthFloat, 512.0f);
  expectColour(n->leftColour, {0.375f, 0.25f, 0.25f, 0.0f}, "rest, left: the row's value at the split");
  expectColour(n->rightColour, kU1, "rest, right");
  expectColour(r->leftColour, {0.25f, 0.5f, 0.0f, 0.25f}, "left");
  expectColour(r->rightColour, {0.0f, 0.25f, 0.625f, 0.0f}, "right: the layer's right end behind the split value");

  // A short layer record splits a short row record and keeps one colour.
  SpanRecord* shortRow = record(200, kU0, {}, end);
  SpanRecord* shortLayer = record(50, kV1, {}, nullptr);
  SpanRecord* rest = compositeBehind(shortRow, shortLayer);
  EXPECT_EQ(shortRow->length, 50);
  EXPECT_EQ(rest->length, 150);
  expectColour(rest->leftColour, kU0, "short rest");
  expectColour(shortRow->leftColour, {0.0f, 0.5f, 0.5f, 0.0f}, "short");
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
