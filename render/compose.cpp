#include "render/compose.h"

#include <cstddef>

#include "render/arena.h"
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

// Empties the row span list for the next row: the head and the record behind it stay (head first,
// then the spare end record); everything further back goes to the span pool.
void emptyRowList(SpanRecord* head) {
  if (SpanRecord* spare = head->next) resetSpanList(spare);
  makeEndRecord(head);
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

void writeRow(const SpanRecord* list, uint8_t* destination, const FrameTarget& target, int32_t width) {
  const int32_t bytesPerPixel = target.bytesPerPixel;
  int64_t room = static_cast<int64_t>(width) * kPixelLength;  // of the row, still to be written
  float sum[3] = {0.0f, 0.0f, 0.0f};                          // of the pending partial pixel
  int32_t missing = 0;                                        // coverage the pending pixel still lacks
  for (const SpanRecord* r = list; r && r->length > 0 && room > 0; r = r->next) {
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

  SpanRecord* head = newSpanList();
  if (!head) return false;

  for (int32_t row = 0; row < height; ++row) {
    emptyRowList(head);
    for (RenderLayer* layer = layers; layer; layer = layer->next) rasterLayerRow(layer, head);
    writeRow(head, target.topRow + static_cast<ptrdiff_t>(row) * target.pitch, target, width);
  }
  return true;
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
