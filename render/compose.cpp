#include "render/compose.h"

#include <cstddef>
#include <utility>

#include "render/arena.h"
#include "render/pixel_writers.h"
#include "render/raster.h"
#include "render/renderer.h"
#include "render/span_list.h"

namespace mb {

namespace {

const FrameOutput* gFrameOutput = nullptr;

// Any value this large decodes as the full level; keeping it finite keeps the narrowing defined.
constexpr double kBiasedLimit = 3.0e38;

void addWeighted(float sum[3], const float colour[4], float weight) {
  for (int c = 0; c < 3; ++c) sum[c] += colour[c + 1] * weight;
}

BiasedRgb biasedSum(const float sum[3]) {
  return BiasedRgb{biasedChannel(sum[0]), biasedChannel(sum[1]), biasedChannel(sum[2])};
}

// The levels of lanes r, g, b of a colour vector in the standard writers: biasedChannel, then
// biasedLevel, two lanes at a time in double precision. biasedChannel's limit is left out: the
// vector narrowing is defined for every value, and a value past the limit (or NaN) narrows to an
// infinity or NaN, which has the full level as the limit has.
PixelLevels levelsOf(__m128 colour) {
  const __m128d scale = _mm_set1_pd(kOutputScale);
  const __m128d bias = _mm_set1_pd(static_cast<double>(kOutputBias));
  auto biased = [&](__m128 two) { return _mm_cvtpd_ps(_mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(two), scale), bias)); };
  const __m128 channels = _mm_movelh_ps(biased(colour), biased(_mm_movehl_ps(colour, colour)));
  const __m128i bits = _mm_castps_si128(channels);
  const __m128i high = _mm_srli_epi32(bits, 16);
  const __m128i biasHigh = _mm_set1_epi32(0x4F00);
  const __m128i below = _mm_cmplt_epi32(high, biasHigh);
  const __m128i at = _mm_cmpeq_epi32(high, biasHigh);
  const __m128i low = _mm_and_si128(bits, _mm_set1_epi32(0xFFFF));
  const __m128i levels =
      _mm_or_si128(_mm_and_si128(at, low), _mm_andnot_si128(_mm_or_si128(below, at), _mm_set1_epi32(0xFFFF)));
  alignas(16) int32_t lane[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lane), levels);
  return PixelLevels{lane[3], lane[2], lane[1]};
}

bool hasStandardWriters(const FrameTarget& target) {
  return target.bytesPerPixel == 3 && target.gradient == writeGradientSpan && target.solid == writeSolidSpan &&
         target.pixel == writePixel;
}

// writeRow for the standard writers, which it calls directly on levels.
void writeRowLevels(const RowSpanList& list, uint8_t* destination, int32_t width) {
  int64_t room = static_cast<int64_t>(width) * kPixelLength;
  __m128 sum = _mm_setzero_ps();  // lanes r, g, b: the pending partial pixel
  int32_t missing = 0;
  for (const RowChunk* chunk = list.first; chunk && room > 0; chunk = chunk->next)
    for (const RowSpan* r = chunk->spans; r != chunk->spans + chunk->count && r->length > 0 && room > 0; ++r) {
      int32_t remaining = r->length < room ? r->length : static_cast<int32_t>(room);
      room -= remaining;
      const __m128 left = loadColour(r->leftColour);
      if (missing != 0) {
        if (remaining < missing) {
          sum = _mm_add_ps(sum, _mm_mul_ps(left, _mm_set1_ps(gCoverageTable[remaining >> 2])));
          missing -= remaining;
          continue;
        }
        sum = _mm_add_ps(sum, _mm_mul_ps(left, _mm_set1_ps(gCoverageTable[missing >> 2])));
        writePixelLevels(destination, levelsOf(sum));
        destination += 3;
        remaining -= missing;
        missing = 0;
      }
      __m128 colour = left;
      const int32_t whole = remaining / kPixelLength;
      if (whole >= 1) {
        if (remaining == kPixelLength) {
          writePixelLevels(destination, levelsOf(left));
        } else {
          colour = loadColour(r->rightColour);
          writeGradientLevels(destination, whole, levelsOf(left), levelsOf(colour));
        }
        destination += static_cast<ptrdiff_t>(whole) * 3;
      }
      const int32_t part = remaining % kPixelLength;
      if (part != 0) {
        sum = _mm_mul_ps(colour, _mm_set1_ps(gCoverageTable[part >> 2]));
        missing = kPixelLength - part;
      }
    }
}

}  // namespace

float biasedChannel(float t) {
  double v = static_cast<double>(t) * kOutputScale + static_cast<double>(kOutputBias);
  if (!(v > -kBiasedLimit && v < kBiasedLimit)) v = kBiasedLimit;  // huge or NaN: saturated either way
  return static_cast<float>(v);
}

BiasedRgb biasedColour(const float colour[4]) {
  return BiasedRgb{biasedChannel(colour[1]), biasedChannel(colour[2]), biasedChannel(colour[3])};
}

void writeRow(const RowSpanList& list, uint8_t* destination, const FrameTarget& target, int32_t width) {
  if (hasStandardWriters(target)) return writeRowLevels(list, destination, width);
  const int32_t bytesPerPixel = target.bytesPerPixel;
  int64_t room = static_cast<int64_t>(width) * kPixelLength;  // of the row, still to be written
  float sum[3] = {0.0f, 0.0f, 0.0f};                          // of the pending partial pixel
  int32_t missing = 0;                                        // coverage the pending pixel still lacks
  for (const RowChunk* chunk = list.first; chunk && room > 0; chunk = chunk->next)
    for (const RowSpan* r = chunk->spans; r != chunk->spans + chunk->count && r->length > 0 && room > 0; ++r) {
      int32_t remaining = r->length < room ? r->length : static_cast<int32_t>(room);
      room -= remaining;
      if (missing != 0) {
        if (remaining < missing) {
          addWeighted(sum, r->leftColour, gCoverageTable[remaining >> 2]);
          missing -= remaining;
          continue;
        }
        addWeighted(sum, r->leftColour, gCoverageTable[missing >> 2]);
        const BiasedRgb pixel = biasedSum(sum);
        target.pixel(destination, &pixel);
        destination += bytesPerPixel;
        remaining -= missing;
        missing = 0;
      }
      const float* colour = r->leftColour;  // the colour the partial pixel after the run takes
      const int32_t whole = remaining / kPixelLength;
      if (whole >= 1) {
        if (remaining == kPixelLength) {
          const BiasedRgb solid = biasedColour(r->leftColour);
          target.solid(destination, 1, &solid);
        } else {
          const BiasedRgb run[2] = {biasedColour(r->leftColour), biasedColour(r->rightColour)};
          target.gradient(destination, whole, run);
          colour = r->rightColour;
        }
        destination += static_cast<ptrdiff_t>(whole) * bytesPerPixel;
      }
      const int32_t part = remaining % kPixelLength;
      if (part != 0) {
        const float weight = gCoverageTable[part >> 2];
        for (int c = 0; c < 3; ++c) sum[c] = colour[c + 1] * weight;
        missing = kPixelLength - part;
      }
    }
}

bool composeFrameRows(const FrameTarget& target, int32_t width, int32_t height) {
  RenderLayer* const layers = gRenderArena.layerList;
  if (!layers || width < 1 || height < 1 || !target.topRow) return true;  // nothing to write
  enterSpanPoolMode();
  for (RenderLayer* layer = layers; layer; layer = layer->next) startLayerRaster(layer);

  // The row so far and the list the next layer writes it into.
  RowSpanList lists[2] = {};
  RowSpanList* rowList = &lists[0];
  RowSpanList* spare = &lists[1];
  for (int32_t row = 0; row < height; ++row) {
    emptyRowList(rowList);
    for (RenderLayer* layer = layers; layer; layer = layer->next) {
      RowComposite composite = beginRowComposite(rowList, spare);
      rasterLayerRow(layer, composite);
      if (endRowComposite(composite)) std::swap(rowList, spare);
    }
    writeRow(*rowList, target.topRow + static_cast<ptrdiff_t>(row) * target.pitch, target, width);
  }
  return !gRenderArena.rowOverflow;
}

void setFrameOutput(const FrameOutput* output) { gFrameOutput = output; }

void composeFrame() {
  // A frame with no usable picture, or one of another size than the viewport, is skipped.
  if (!gFrameOutput) return;
  FrameTarget target{};
  int32_t width = 0;
  int32_t height = 0;
  if (!gFrameOutput->bind(&target, &width, &height)) return;
  if (width != static_cast<int32_t>(gViewport.outputWidthX / 256.0f) || height != gViewport.outputHeight) return;
  composeFrameRows(target, width, height);
  gFrameOutput->present();
}

}  // namespace mb
