#include "render/arena.h"

#include <bit>

namespace mb {

RenderArena gRenderArena;
ViewportState gViewport;
float gCoverageTable[kCoverageTableSize];

namespace {

uintptr_t arenaEnd() { return reinterpret_cast<uintptr_t>(gRenderArena.arenaBase) + gRenderArena.arenaSize; }

}  // namespace

void initRenderer(void* base, size_t size) {
  for (int k = 0; k < kCoverageTableSize; ++k) gCoverageTable[k] = static_cast<float>(4 * k + 2) / 256.0f;
  const uintptr_t start = reinterpret_cast<uintptr_t>(base);
  const uintptr_t aligned = (start + kArenaStep - 1) & ~static_cast<uintptr_t>(kArenaStep - 1);
  const size_t skip = aligned - start;
  gRenderArena.arenaBase = reinterpret_cast<uint8_t*>(aligned);
  gRenderArena.arenaSize = size > skip ? size - skip : 0;
  const size_t scratch = gRenderArena.arenaSize > kScratchSize ? kScratchSize : gRenderArena.arenaSize;
  const uintptr_t scratchBase = (aligned + gRenderArena.arenaSize - scratch) & ~static_cast<uintptr_t>(kArenaStep - 1);
  gRenderArena.scratchBase = reinterpret_cast<uint8_t*>(scratchBase);
  gRenderArena.scratchCursor = gRenderArena.scratchBase;
  beginRenderFrame();
}

void setViewport(float xUnit, float yUnit, int32_t width, int32_t height) {
  ViewportState& v = gViewport;
  v.xScale = 256.0f / xUnit;
  v.yScale = -1.0f / yUnit;
  v.outputHeight = height;
  v.outputHeightFloat = static_cast<float>(height);
  v.outputWidthX = static_cast<float>(width) * 256.0f;
  v.screenCentreX = v.outputWidthX / 2.0f;
  v.screenCentreY = v.outputHeightFloat / 2.0f;
  v.rightBorderBits = std::bit_cast<int32_t>(v.outputWidthX + kXBitsBias);
  v.leftBorderBits = kLeftBorderBits;
}

void setViewportForPicture(int32_t width, int32_t height) {
  setViewport(static_cast<float>(100.0 / width), static_cast<float>(75.0 / height), width, height);
}

void beginRenderFrame() {
  gRenderArena.layerList = nullptr;
  gRenderArena.arenaCursor = reinterpret_cast<uintptr_t>(gRenderArena.arenaBase);
  gRenderArena.spanBump = gRenderArena.arenaCursor;
  gRenderArena.scratchCursor = gRenderArena.scratchBase;
  gRenderArena.overflow = false;
  gRenderArena.spanPoolMode = false;
  gRenderArena.freeRowChunks = nullptr;
  gRenderArena.rowOverflow = false;
}

void* allocRenderRecord(size_t bytes) {
  const uintptr_t cursor = gRenderArena.arenaCursor;
  const uintptr_t limit = reinterpret_cast<uintptr_t>(gRenderArena.scratchBase);
  if (gRenderArena.spanPoolMode || bytes > limit - cursor || roundToArenaStep(bytes) > limit - cursor) {
    gRenderArena.overflow = true;
    return nullptr;
  }
  gRenderArena.arenaCursor = cursor + roundToArenaStep(bytes);
  return reinterpret_cast<void*>(cursor);
}

void resetScratch() { gRenderArena.scratchCursor = gRenderArena.scratchBase; }

void* allocScratch(size_t bytes) {
  const uintptr_t cursor = reinterpret_cast<uintptr_t>(gRenderArena.scratchCursor);
  const uintptr_t limit = arenaEnd();
  if (bytes > limit - cursor || roundToArenaStep(bytes) > limit - cursor) {
    gRenderArena.overflow = true;
    return nullptr;
  }
  gRenderArena.scratchCursor = reinterpret_cast<uint8_t*>(cursor + roundToArenaStep(bytes));
  return reinterpret_cast<void*>(cursor);
}

void enterSpanPoolMode() {
  // A second call in the same frame leaves the pool as it is (it must not untag the word).
  if (gRenderArena.spanPoolMode) return;
  gRenderArena.spanPoolMode = true;
  gRenderArena.freeRowChunks = nullptr;
  gRenderArena.rowOverflow = false;
  gRenderArena.spanBump = gRenderArena.arenaCursor;
  gRenderArena.arenaCursor += 1;
}

bool reserveSpans(int32_t count) {
  if (!gRenderArena.spanPoolMode) return false;
  if (count <= 0) return true;
  const uintptr_t room = arenaEnd() - gRenderArena.spanBump;
  return static_cast<uint64_t>(count) <= room / kSpanStep;
}

SpanRecord* allocSpan() {
  if (!gRenderArena.spanPoolMode) return nullptr;
  uintptr_t& word = gRenderArena.arenaCursor;
  if (word & 1u) {
    const uintptr_t record = word - 1;
    if (kSpanStep > arenaEnd() - record) return nullptr;
    word += kSpanStep;
    gRenderArena.spanBump = word - 1;
    return reinterpret_cast<SpanRecord*>(record);
  }
  auto* record = reinterpret_cast<SpanRecord*>(word);
  word = reinterpret_cast<uintptr_t>(record->next);
  return record;
}

void* takeSpanBlock(size_t bytes) {
  if (!gRenderArena.spanPoolMode) return nullptr;
  // The bump pointer is the pool word while it is tagged, else the link at the end of the free chain.
  uintptr_t* word = &gRenderArena.arenaCursor;
  SpanRecord* free = nullptr;
  if (!(*word & 1u)) {
    free = reinterpret_cast<SpanRecord*>(*word);
    while (!(reinterpret_cast<uintptr_t>(free->next) & 1u)) free = free->next;
  }
  const uintptr_t tagged = free ? reinterpret_cast<uintptr_t>(free->next) : *word;
  const uintptr_t block = tagged - 1;
  const size_t step = roundToArenaStep(bytes);
  if (bytes > arenaEnd() - block || step > arenaEnd() - block) return nullptr;
  if (free)
    free->next = reinterpret_cast<SpanRecord*>(tagged + step);
  else
    *word = tagged + step;
  gRenderArena.spanBump = block + step;
  return reinterpret_cast<void*>(block);
}

void releaseSpans(SpanRecord* first, SpanRecord* last) {
  last->next = reinterpret_cast<SpanRecord*>(gRenderArena.arenaCursor);
  gRenderArena.arenaCursor = reinterpret_cast<uintptr_t>(first);
}

}  // namespace mb
