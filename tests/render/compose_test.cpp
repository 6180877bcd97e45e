// The frame loop and the row writer: every pixel written once, coverage weights of partial pixels,
// front-to-back compositing of layers, and frames skipped without a usable picture.
#include "render/compose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/pixel_writers.h"
#include "render/renderer.h"
#include "tests/render/raster_fixture.h"
#include "tools/test_scenes.h"

namespace mb {
namespace {

constexpr uint8_t kUntouched = 0xA5;

// The 16-bit level a channel value t gives: the integer nearest to t x 87381.3359375, less 8738,
// within 0..65535.
uint32_t expectedLevel(double t) {
  const double level = std::nearbyint(t * 87381.3359375) - 8738.0;
  return level < 0.0 ? 0u : level > 65535.0 ? 65535u : static_cast<uint32_t>(level);
}

struct Levels {
  uint32_t red, green, blue;
  bool operator==(const Levels&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Levels& l) {
  return os << "(" << l.red << ", " << l.green << ", " << l.blue << ")";
}
Levels levelsOf(const BiasedRgb& c) { return {biasedLevel(c.red), biasedLevel(c.green), biasedLevel(c.blue)}; }
Levels expectedLevels(double r, double g, double b) { return {expectedLevel(r), expectedLevel(g), expectedLevel(b)}; }

enum WriterKind { kGradient, kSolid, kPixel };

struct WriterCall {
  WriterKind kind;
  int32_t x;  // first pixel
  int32_t n;
  Levels first;
  Levels second;  // gradients only
  bool operator==(const WriterCall&) const = default;
};
std::ostream& operator<<(std::ostream& os, const WriterCall& c) {
  return os << "{" << c.kind << " x" << c.x << " n" << c.n << " " << c.first << " " << c.second << "}";
}

// A picture in memory laid out as the frame buffer is (bottom-up, padded rows) whose writers record
// every call and count the writes per pixel before writing.
class RecordingPicture {
 public:
  RecordingPicture(int32_t width, int32_t height)
      : width_(width),
        height_(height),
        stride_(frameStride(width)),
        bytes_(static_cast<size_t>(stride_) * height, kUntouched),
        counts_(static_cast<size_t>(width) * height, 0) {
    gCurrent = this;
  }
  ~RecordingPicture() { gCurrent = nullptr; }

  FrameTarget target() {
    return FrameTarget{bytes_.data() + static_cast<size_t>(height_ - 1) * stride_, 3, -stride_, gradient, solid, pixel};
  }
  // Writes per pixel, top row first.
  const std::vector<int>& counts() const { return counts_; }
  int outside() const { return outside_; }
  const std::vector<WriterCall>& calls() const { return calls_; }
  bool paddingUntouched() const {
    for (int32_t row = 0; row < height_; ++row)
      for (int32_t i = 3 * width_; i < stride_; ++i)
        if (bytes_[static_cast<size_t>(row) * stride_ + i] != kUntouched) return false;
    return true;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  // Counts n pixels from destination; returns the first pixel's column.
  int32_t note(const uint8_t* destination, int32_t n) {
    const ptrdiff_t offset = destination - bytes_.data();
    if (offset < 0 || offset >= static_cast<ptrdiff_t>(bytes_.size()) || offset % stride_ % 3 != 0) {
      ++outside_;
      return -1;
    }
    const int32_t row = height_ - 1 - static_cast<int32_t>(offset / stride_);
    const int32_t column = static_cast<int32_t>(offset % stride_ / 3);
    for (int32_t k = 0; k < n; ++k) {
      if (column + k >= width_)
        ++outside_;
      else
        ++counts_[static_cast<size_t>(row) * width_ + column + k];
    }
    return column;
  }
  static void gradient(uint8_t* d, int32_t n, const BiasedRgb* c) {
    gCurrent->calls_.push_back({kGradient, gCurrent->note(d, n), n, levelsOf(c[0]), levelsOf(c[1])});
    if (gCurrent->outside_ == 0) writeGradientSpan(d, n, c);
  }
  static void solid(uint8_t* d, int32_t n, const BiasedRgb* c) {
    gCurrent->calls_.push_back({kSolid, gCurrent->note(d, n), n, levelsOf(*c), {}});
    if (gCurrent->outside_ == 0) writeSolidSpan(d, n, c);
  }
  static void pixel(uint8_t* d, const BiasedRgb* c) {
    gCurrent->calls_.push_back({kPixel, gCurrent->note(d, 1), 1, levelsOf(*c), {}});
    if (gCurrent->outside_ == 0) writePixel(d, c);
  }

  static inline RecordingPicture* gCurrent = nullptr;
  int32_t width_, height_, stride_;
  std::vector<uint8_t> bytes_;
  std::vector<int> counts_;
  std::vector<WriterCall> calls_;
  int outside_ = 0;
};

// A row span list made by hand: each piece a length with its left and right colour (T, r, g, b).
struct Piece {
  int32_t length;
  float left[4];
  float right[4];
};
std::vector<RowSpan> rowList(std::initializer_list<Piece> pieces) {
  std::vector<RowSpan> spans;
  for (const Piece& p : pieces) {
    RowSpan r{};
    r.length = p.length;
    for (int c = 0; c < 4; ++c) {
      r.leftColour[c] = p.left[c];
      r.rightColour[c] = p.right[c];
    }
    spans.push_back(r);
  }
  return spans;
}

// A row span list over chunks of its own (not from the span pool).
struct ChainedRow {
  explicit ChainedRow(const std::vector<RowSpan>& pieces)
      : chunks((pieces.size() + kRowChunkSpans - 1) / kRowChunkSpans + 1) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      RowChunk& c = chunks[i / kRowChunkSpans];
      c.spans[c.count++] = pieces[i];
    }
    const size_t used = (pieces.size() + kRowChunkSpans - 1) / kRowChunkSpans;
    for (size_t k = 0; k + 1 < used; ++k) chunks[k].next = &chunks[k + 1];
    if (used > 0) list = RowSpanList{&chunks[0], &chunks[used - 1]};
  }
  ChainedRow(const ChainedRow&) = delete;
  ChainedRow& operator=(const ChainedRow&) = delete;
  std::vector<RowChunk> chunks;
  RowSpanList list{};
};

constexpr float kRed[4] = {0, 1, 0, 0};
constexpr float kGreen[4] = {0, 0, 1, 0};
constexpr float kBlue[4] = {0, 0, 0, 1};
constexpr float kHalfGrey[4] = {0, 0.5f, 0.5f, 0.5f};
constexpr float kNone[4] = {1, 0, 0, 0};

#define COLOUR(c) \
  { c[0], c[1], c[2], c[3] }

// The renderer set up (its coverage table above all) on a small arena.
using WriteRowTest = test::RasterFixture;

TEST_F(WriteRowTest, WholePartialAndSharedPixelsTakeTheirWriterAndWeights) {
  const double w = 1.0 / 256.0;
  const Levels red = expectedLevels(1, 0, 0), green = expectedLevels(0, 1, 0);
  const struct {
    const char* what;
    std::vector<RowSpan> list;
    int32_t width;
    std::vector<WriterCall> calls;
  } kCases[] = {
      {"256 on a pixel boundary is a solid run of one",
       rowList({{256, COLOUR(kRed), COLOUR(kNone)}, {256, COLOUR(kGreen), COLOUR(kNone)}}),
       2,
       {{kSolid, 0, 1, red, {}}, {kSolid, 1, 1, green, {}}}},
      {"300: a one-pixel gradient, then 44/256 of its right colour weighted 46/256",
       rowList({{300, COLOUR(kRed), COLOUR(kGreen)}, {212, COLOUR(kBlue), COLOUR(kNone)}}),
       2,
       {{kGradient, 0, 1, red, green}, {kPixel, 1, 1, expectedLevels(0, 46 * w, 214 * w), {}}}},
      {"128 + 128 weighs 130/256 each",
       rowList({{128, COLOUR(kRed), COLOUR(kNone)}, {128, COLOUR(kGreen), COLOUR(kNone)}}),
       1,
       {{kPixel, 0, 1, expectedLevels(130 * w, 130 * w, 0), {}}}},
      {"129 + 127 weighs 130/256 and 126/256",
       rowList({{129, COLOUR(kRed), COLOUR(kNone)}, {127, COLOUR(kGreen), COLOUR(kNone)}}),
       1,
       {{kPixel, 0, 1, expectedLevels(130 * w, 126 * w, 0), {}}}},
      {"a short record between two others adds to one pixel only",
       rowList({{100, COLOUR(kRed), COLOUR(kNone)},
                {50, COLOUR(kGreen), COLOUR(kNone)},
                {106, COLOUR(kBlue), COLOUR(kNone)},
                {256, COLOUR(kRed), COLOUR(kNone)}}),
       2,
       {{kPixel, 0, 1, expectedLevels(102 * w, 50 * w, 106 * w), {}}, {kSolid, 1, 1, red, {}}}},
      {"a long record runs from its left towards its right colour",
       rowList({{600, COLOUR(kRed), COLOUR(kGreen)}, {424, COLOUR(kHalfGrey), COLOUR(kNone)}}),
       4,
       {{kGradient, 0, 2, red, green},
        {kPixel, 2, 1, expectedLevels(170 * w * 0.5, 90 * w + 170 * w * 0.5, 170 * w * 0.5), {}},
        {kSolid, 3, 1, expectedLevels(0.5, 0.5, 0.5), {}}}},
      {"a long record that closes a pending pixel leaves 256: a solid run of its left colour",
       rowList({{44, COLOUR(kRed), COLOUR(kNone)}, {468, COLOUR(kGreen), COLOUR(kBlue)}}),
       2,
       {{kPixel, 0, 1, expectedLevels(46 * w, 214 * w, 0), {}}, {kSolid, 1, 1, green, {}}}},
      {"a long record that closes a pending pixel and ends short: its left colour, weighted",
       rowList({{44, COLOUR(kRed), COLOUR(kNone)},
                {300, COLOUR(kGreen), COLOUR(kBlue)},
                {168, COLOUR(kRed), COLOUR(kNone)}}),
       2,
       {{kPixel, 0, 1, expectedLevels(46 * w, 214 * w, 0), {}},
        {kPixel, 1, 1, expectedLevels(170 * w, 90 * w, 0), {}}}},
      {"records past the width are not written",
       rowList({{512, COLOUR(kRed), COLOUR(kGreen)}, {256, COLOUR(kBlue), COLOUR(kNone)}}),
       1,
       {{kSolid, 0, 1, red, {}}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    RecordingPicture picture(c.width, 1);
    writeRow(ChainedRow(c.list).list, picture.target().topRow, picture.target(), c.width);
    EXPECT_EQ(picture.calls(), c.calls);
    EXPECT_EQ(picture.outside(), 0);
    EXPECT_EQ(picture.counts(), std::vector<int>(static_cast<size_t>(c.width), 1));
  }
}

TEST_F(WriteRowTest, ChannelValuesGiveTheSameByteInEveryWriter) {
  const struct {
    float t;
    uint8_t byte;
  } kCases[] = {{0.0f, 0},      {0.1f, 0},    {0.5f, 136}, {0.847f, 254},
                {0.8471f, 255}, {0.86f, 255}, {3.0f, 255}, {-1.0f, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.t);
    const float colour[4] = {0.0f, c.t, c.t, c.t};
    // A solid pixel, a gradient of two pixels and a pixel shared by two records.
    const std::vector<RowSpan> list = rowList({{256, COLOUR(colour), COLOUR(kNone)},
                                               {512, COLOUR(colour), COLOUR(colour)},
                                               {128, COLOUR(colour), COLOUR(kNone)},
                                               {128, COLOUR(colour), COLOUR(kNone)}});
    RecordingPicture picture(4, 1);
    writeRow(ChainedRow(list).list, picture.target().topRow, picture.target(), 4);
    ASSERT_EQ(picture.calls().size(), 3u);
    // 130/256 + 130/256 of t is not t: the shared pixel is checked on its own.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(picture.bytes()[static_cast<size_t>(i)], c.byte) << i;
    const uint8_t shared = static_cast<uint8_t>(expectedLevel(static_cast<double>(c.t * (260.0f / 256.0f))) >> 8);
    for (int i = 9; i < 12; ++i) EXPECT_EQ(picture.bytes()[static_cast<size_t>(i)], shared) << i;
  }
  EXPECT_EQ(biasedLevel(biasedChannel(0.5f)), 34953u);
  EXPECT_EQ(biasedChannel(0.1f), 2147483648.0f);
}

// A row through the standard writers is written on levels directly; through any other writers
// with the writer calls. Both give the same bytes, whatever the channel values.
TEST_F(WriteRowTest, TheStandardWritersWrittenDirectlyGiveTheBytesOfTheirCalls) {
  constexpr float kOdd[4] = {0.5f, -0.25f, 2.0f, 0.3333f};
  const float kHuge[4] = {0.0f, 3.0e38f, -1.0e38f, std::nanf("")};
  const std::vector<std::vector<RowSpan>> kRows = {
      rowList({{300, COLOUR(kRed), COLOUR(kGreen)},
               {100, COLOUR(kBlue), COLOUR(kNone)},
               {112, COLOUR(kHalfGrey), COLOUR(kNone)},
               {1280, COLOUR(kOdd), COLOUR(kHalfGrey)}}),
      rowList({{44, COLOUR(kRed), COLOUR(kNone)},
               {468, COLOUR(kGreen), COLOUR(kBlue)},
               {1, COLOUR(kOdd), COLOUR(kNone)},
               {255, COLOUR(kHuge), COLOUR(kNone)},
               {1024, COLOUR(kHuge), COLOUR(kOdd)},
               {256, COLOUR(kOdd), COLOUR(kNone)}}),
      rowList({{9000, COLOUR(kOdd), COLOUR(kRed)}}),
  };
  constexpr int32_t kW = 8;
  const FrameTarget wrapped{nullptr,
                            3,
                            0,
                            [](uint8_t* d, int32_t n, const BiasedRgb* c) { writeGradientSpan(d, n, c); },
                            [](uint8_t* d, int32_t n, const BiasedRgb* c) { writeSolidSpan(d, n, c); },
                            [](uint8_t* d, const BiasedRgb* c) { writePixel(d, c); }};
  for (size_t i = 0; i < kRows.size(); ++i) {
    SCOPED_TRACE(i);
    std::vector<uint8_t> direct(3 * kW, 0x5A), called(3 * kW, 0x5A);
    const ChainedRow row(kRows[i]);
    writeRow(row.list, direct.data(), pixelFrameTarget(direct.data(), 0), kW);
    writeRow(row.list, called.data(), wrapped, kW);
    EXPECT_EQ(direct, called);
  }
}

// Hand-made layers at 10 x 8 pixels (RasterFixture), written through a recording picture.
class ComposeTest : public test::RasterFixture {
 protected:
  // A flat polygon over [x0, x1) pixels on the bands [firstRow, endRow).
  RasterPolygon* rectangle(RenderLayer* layer, float x0, float x1, int32_t firstRow, int32_t endRow,
                           std::initializer_list<float> colour) {
    const float* c = colour.begin();
    RasterPolygon* p = polygon(c[0], c[1], c[2], c[3]);
    edge(layer, kEdgeALeft, p, nullptr, firstRow, endRow, x0 * 256.0f);
    edge(layer, kEdgeARight, p, nullptr, firstRow, endRow, x1 * 256.0f);
    return p;
  }
  // The levels written at pixel (x, y), from the picture's bytes.
  static Levels pixelAt(const RecordingPicture& picture, int32_t x, int32_t y) {
    const size_t offset = static_cast<size_t>(kHeight - 1 - y) * frameStride(kWidth) + static_cast<size_t>(x) * 3;
    const auto& b = picture.bytes();
    return {b[offset + 2], b[offset + 1], b[offset]};
  }
  static Levels bytesOf(double r, double g, double b) {
    return {expectedLevel(r) >> 8, expectedLevel(g) >> 8, expectedLevel(b) >> 8};
  }
  static void compose(RecordingPicture& picture) {
    ASSERT_TRUE(composeFrameRows(picture.target(), kWidth, kHeight));
    EXPECT_EQ(picture.outside(), 0);
    EXPECT_TRUE(picture.paddingUntouched());
  }
};

TEST_F(ComposeTest, WithoutLayersNothingIsWrittenAndWithOneEveryPixelOnce) {
  {
    RecordingPicture picture(kWidth, kHeight);
    compose(picture);
    EXPECT_TRUE(picture.calls().empty());
  }
  makeLayer(1.0f);  // draws nothing
  RecordingPicture picture(kWidth, kHeight);
  compose(picture);
  EXPECT_EQ(picture.counts(), std::vector<int>(kWidth * kHeight, 1));
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) EXPECT_EQ(pixelAt(picture, x, y), (Levels{0, 0, 0}));
}

TEST_F(ComposeTest, AHalfCoveredPixelGetsTheBoxFilterWeight) {
  // Across: an opaque white rectangle from x = 2.5 to 5 pixels on every row. Down: at sample step
  // 0.25 a rectangle on two of the four bands of row 3 (bands 12 and 13), behind the first.
  rectangle(makeLayer(0.25f), 6.0f, 9.0f, 12, 14, {0.0f, 1.0f, 1.0f, 1.0f});
  rectangle(makeLayer(1.0f), 2.5f, 5.0f, 0, kHeight + 1, {0.0f, 1.0f, 1.0f, 1.0f});
  startRaster();
  RecordingPicture picture(kWidth, kHeight);
  compose(picture);
  EXPECT_EQ(picture.counts(), std::vector<int>(kWidth * kHeight, 1));
  const double half = 130.0 / 256.0;  // the table's weight for 128/256
  for (int32_t y = 0; y < kHeight; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(pixelAt(picture, 1, y), bytesOf(0, 0, 0));
    EXPECT_EQ(pixelAt(picture, 2, y), bytesOf(half, half, half));
    EXPECT_EQ(pixelAt(picture, 3, y), bytesOf(1, 1, 1));
    EXPECT_EQ(pixelAt(picture, 4, y), bytesOf(1, 1, 1));
    EXPECT_EQ(pixelAt(picture, 5, y), bytesOf(0, 0, 0));
    const double down = y == 3 ? 0.5 : 0.0;
    EXPECT_EQ(pixelAt(picture, 7, y), bytesOf(down, down, down));
  }
}

TEST_F(ComposeTest, LayersCompositeFrontToBack) {
  // Back to front: translucent green everywhere; opaque white on the right; translucent blue on
  // the right half of the white; opaque red on the left, in front of all.
  // Layers that draw nothing, in the middle and in front, change nothing.
  rectangle(makeLayer(1.0f), 0.0f, 10.0f, 0, kHeight + 1, {0.5f, 0.0f, 0.5f, 0.0f});
  rectangle(makeLayer(1.0f), 6.0f, 10.0f, 0, kHeight + 1, {0.0f, 1.0f, 1.0f, 1.0f});
  makeLayer(0.5f);
  rectangle(makeLayer(1.0f), 8.0f, 10.0f, 0, kHeight + 1, {0.5f, 0.0f, 0.0f, 0.5f});
  rectangle(makeLayer(1.0f), 0.0f, 3.0f, 0, kHeight + 1, {0.0f, 1.0f, 0.0f, 0.0f});
  makeLayer(1.0f);
  startRaster();
  RecordingPicture picture(kWidth, kHeight);
  compose(picture);
  EXPECT_EQ(picture.counts(), std::vector<int>(kWidth * kHeight, 1));
  const struct {
    int32_t x;
    Levels bytes;
  } kCases[] = {
      {1, bytesOf(1, 0, 0)},        // the opaque front hides every layer behind it
      {4, bytesOf(0, 0.5, 0)},      // green alone
      {7, bytesOf(1, 1, 1)},        // white hides the green behind it
      {9, bytesOf(0.5, 0.5, 1.0)},  // blue over white: half the white shows through
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.x);
    for (int32_t y = 0; y < kHeight; ++y) EXPECT_EQ(pixelAt(picture, c.x, y), c.bytes) << y;
  }
}

TEST_F(ComposeTest, AdditiveShapesAddTheirColourAndHideNothing) {
  rectangle(makeLayer(1.0f), 0.0f, 10.0f, 0, kHeight + 1, {0.0f, 0.0f, 0.5f, 0.0f});   // opaque green
  rectangle(makeLayer(1.0f), 0.0f, 6.0f, 0, kHeight + 1, {1.0f, 0.25f, 0.0f, 0.25f});  // additive
  rectangle(makeLayer(1.0f), 4.0f, 10.0f, 0, kHeight + 1, {1.0f, 0.25f, 0.0f, 0.0f});  // additive
  startRaster();
  RecordingPicture picture(kWidth, kHeight);
  compose(picture);
  for (int32_t y = 0; y < kHeight; ++y) {
    EXPECT_EQ(pixelAt(picture, 1, y), bytesOf(0.25, 0.5, 0.25)) << y;
    EXPECT_EQ(pixelAt(picture, 5, y), bytesOf(0.5, 0.5, 0.25)) << y;
    EXPECT_EQ(pixelAt(picture, 8, y), bytesOf(0.25, 0.5, 0.0)) << y;
  }
}

// composeFrame through an output of the test's own: a picture of `width` x `height` pixels, or
// none.
struct ScriptedOutput {
  static inline std::vector<uint8_t> pixels;
  static inline int32_t width = 0;
  static inline int32_t height = 0;
  static inline bool usable = true;
  static inline int presents = 0;
  static bool bind(FrameTarget* target, int32_t* w, int32_t* h) {
    if (!usable) return false;
    pixels.resize(static_cast<size_t>(frameStride(width)) * height);
    *target =
        pixelFrameTarget(pixels.data() + static_cast<size_t>(height - 1) * frameStride(width), -frameStride(width));
    *w = width;
    *h = height;
    return true;
  }
  static void present() { ++presents; }
};

class ComposeFrameTest : public ComposeTest {
 protected:
  void SetUp() override {
    ComposeTest::SetUp();
    ScriptedOutput::pixels.assign(static_cast<size_t>(frameStride(kWidth)) * kHeight, uint8_t{0x11});
    ScriptedOutput::width = kWidth;
    ScriptedOutput::height = kHeight;
    ScriptedOutput::usable = true;
    ScriptedOutput::presents = 0;
    setFrameOutput(&output_);
  }
  void TearDown() override { setFrameOutput(nullptr); }
  static bool anyWritten() {
    for (uint8_t b : ScriptedOutput::pixels)
      if (b != 0x11) return true;
    return false;
  }
  const FrameOutput output_ = {ScriptedOutput::bind, ScriptedOutput::present};
};

TEST_F(ComposeFrameTest, WritesThePictureAndPresentsIt) {
  // No layer: nothing is written and the previous picture is presented again.
  composeFrame();
  EXPECT_EQ(ScriptedOutput::presents, 1);
  EXPECT_FALSE(anyWritten());

  rectangle(makeLayer(1.0f), 0.0f, 10.0f, 0, kHeight + 1, {0.0f, 0.0f, 0.0f, 0.0f});  // opaque black
  composeFrame();
  EXPECT_EQ(ScriptedOutput::presents, 2);
  const int32_t stride = frameStride(kWidth);
  for (int32_t row = 0; row < kHeight; ++row)
    for (int32_t i = 0; i < stride; ++i)
      EXPECT_EQ(ScriptedOutput::pixels[static_cast<size_t>(row * stride + i)], i < 3 * kWidth ? 0 : 0x11) << row;
}

TEST_F(ComposeFrameTest, AFrameWithoutAUsableTargetIsSkipped) {
  rectangle(makeLayer(1.0f), 0.0f, 10.0f, 0, kHeight + 1, {0.0f, 1.0f, 1.0f, 1.0f});
  // No output at all.
  setFrameOutput(nullptr);
  composeFrame();
  setFrameOutput(&output_);
  // A picture of another size than the viewport.
  ScriptedOutput::width = kWidth + 1;
  composeFrame();
  // No usable picture.
  ScriptedOutput::width = kWidth;
  ScriptedOutput::usable = false;
  composeFrame();
  EXPECT_EQ(ScriptedOutput::presents, 0);
  EXPECT_FALSE(anyWritten());
  // Once the picture is usable, the frame is drawn.
  ScriptedOutput::usable = true;
  composeFrame();
  EXPECT_EQ(ScriptedOutput::presents, 1);
  EXPECT_TRUE(anyWritten());
}

// Every pixel of the test scenes is written exactly once, padding untouched, at sizes with and
// without row padding.
TEST_F(ComposeTest, EveryPixelOfEveryTestSceneIsWrittenOnce) {
  int32_t count = 0;
  const test::TestScene* scenes = test::testScenes(&count);
  const struct { int32_t width, height; } kSizes[] = {{64, 64}, {101, 37}};
  for (const auto& size : kSizes) {
    setViewportForPicture(size.width, size.height);
    for (int32_t i = 0; i < count; ++i) {
      SCOPED_TRACE(testing::Message() << scenes[i].name << " at " << size.width << "x" << size.height);
      AllocNode* container = allocNodeCreate();
      ASSERT_TRUE(test::renderTestScene(scenes[i], container, 3));
      RecordingPicture picture(size.width, size.height);
      EXPECT_TRUE(composeFrameRows(picture.target(), size.width, size.height));
      EXPECT_EQ(picture.outside(), 0);
      EXPECT_TRUE(picture.paddingUntouched());
      EXPECT_EQ(picture.counts(), std::vector<int>(static_cast<size_t>(size.width) * size.height, 1));
      allocNodeFree(container);
    }
  }
}

// When the span pool runs short the picture is incomplete, but nothing is written outside it or
// twice.
TEST_F(ComposeTest, AShortSpanPoolNeverWritesOutsideThePicture) {
  const test::TestScene* scene = test::findTestScene("filter");
  ASSERT_NE(scene, nullptr);
  constexpr int32_t kW = 64, kH = 48;
  for (int32_t left : {0, 1, 2, 3, 5, 12, 40, 200}) {
    SCOPED_TRACE(left);
    setViewportForPicture(kW, kH);
    AllocNode* container = allocNodeCreate();
    ASSERT_TRUE(test::renderTestScene(*scene, container, 0));
    enterSpanPoolMode();
    while (reserveSpans(left + 1)) allocSpan();  // leaves exactly `left` records
    RecordingPicture picture(kW, kH);
    composeFrameRows(picture.target(), kW, kH);
    EXPECT_EQ(picture.outside(), 0);
    EXPECT_TRUE(picture.paddingUntouched());
    for (int count : picture.counts()) ASSERT_LE(count, 1);
    allocNodeFree(container);
  }
}

}  // namespace
}  // namespace mb
