// The renderer's process-wide state: the render arena (frame records below, per-shape scratch at
// the top, the span pool during the raster stage), the viewport mapping and the coverage table.
// Nothing of a frame is freed one by one: beginRenderFrame discards it all. Every request is
// bounded: a request that does not fit returns null and marks the frame's overflow, and nothing
// is ever written outside the area.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/render_layer.h"

namespace mb {

// Every arena request is rounded up to this step (and the area starts on it).
constexpr size_t kArenaStep = alignof(std::max_align_t);
constexpr size_t roundToArenaStep(size_t bytes) { return (bytes + kArenaStep - 1) & ~(kArenaStep - 1); }

// The i686 build keeps 6,500,000 bytes with 400,000 of scratch. The busiest frame of any edition
// (every layer showing, tests/host/worst_frame_test.cpp) has 4.46 MB of records and peaks at
// 4.50 MB with the raster's spans: the record room holds over a third more, the whole area over
// two fifths. Every render record of a 64-bit build is at most twice its i686 size once both are
// rounded to their arena step (the render tests check this record by record), so twice the area
// holds the same frames.
constexpr size_t kRenderArenaScale = sizeof(void*) == 4 ? 1 : 2;
constexpr size_t kI686RenderArenaSize = 6500000;
constexpr size_t kRenderArenaSize = kI686RenderArenaSize * kRenderArenaScale;
constexpr size_t kScratchSize = 400000 * kRenderArenaScale;

constexpr int kCoverageTableSize = 64;

struct RenderArena {
  uint8_t* arenaBase;
  size_t arenaSize;
  uintptr_t arenaCursor;  // next free record byte; during the raster stage the span-pool word
  uint8_t* scratchBase;   // the per-shape scratch area runs from here to the end
  uint8_t* scratchCursor;
  RenderLayer* layerList;  // newest first; null after beginRenderFrame
  uintptr_t spanBump;      // the span pool's next fresh record (its bump pointer, untagged)
  bool overflow;           // a record or scratch request failed since it was last cleared
  bool spanPoolMode;       // between enterSpanPoolMode and the next beginRenderFrame
  void* freeRowChunks;     // the row span lists' free chunks (render/span_list.h)
  bool rowOverflow;        // a row span list lost a piece for want of a chunk this frame
};

struct ViewportState {
  float xScale;  // scene units to 1/256 pixel: 256 / xUnit
  float yScale;  // scene units to pixel rows: -1 / yUnit
  int32_t outputHeight;
  float outputHeightFloat;
  float outputWidthX;   // w * 256
  float screenCentreX;  // outputWidthX / 2
  float screenCentreY;  // outputHeightFloat / 2
  int32_t rightBorderBits;
  int32_t leftBorderBits;
};

extern RenderArena gRenderArena;
extern ViewportState gViewport;
extern float gCoverageTable[kCoverageTableSize];  // (4k + 2) / 256

// Takes the area [base, base + size), builds the coverage table and empties the arena. The area's
// start is rounded up to the arena step; the scratch area is the top kScratchSize bytes (or the
// whole area when it is smaller).
void initRenderer(void* base, size_t size);
// The mapping of scene units (xUnit, yUnit per pixel) onto a picture of width x height pixels.
void setViewport(float xUnit, float yUnit, int32_t width, int32_t height);
// The viewport of a picture of width x height pixels: the scene's 100 x 75 units fill it, each
// unit computed in double and rounded once to float.
void setViewportForPicture(int32_t width, int32_t height);
void beginRenderFrame();

// Render records of the current frame, below scratchBase; null (and overflow set) when full.
void* allocRenderRecord(size_t bytes);
template <typename T>
T* allocRenderRecord() {
  return static_cast<T*>(allocRenderRecord(sizeof(T)));
}

// Per-shape scratch tables: resetScratch at the start of every drawn shape, then allocScratch;
// null (and overflow set) when the scratch area is full.
void resetScratch();
void* allocScratch(size_t bytes);

// The span pool of the raster stage.
constexpr size_t kSpanStep = roundToArenaStep(sizeof(SpanRecord));
void enterSpanPoolMode();
// True when count more allocSpan calls will succeed, whatever the free chain holds.
bool reserveSpans(int32_t count);
// An uninitialised record: from the free chain first, else fresh memory; null when neither is left.
SpanRecord* allocSpan();
// Returns the complete chain first..last (linked through next) to the pool.
void releaseSpans(SpanRecord* first, SpanRecord* last);
// A block of fresh pool memory (the row span lists' chunks); null when the pool has not that much left.
void* takeSpanBlock(size_t bytes);

}  // namespace mb
