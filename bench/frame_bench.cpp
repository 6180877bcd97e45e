// Frame cost of edition 2 rendered natively, against the floor of only writing the picture's
// pixels through the frame buffer's writers (PixelFloor as solid runs, GradientFloor as one
// gradient run per row). Each Frame iteration is one 40 Hz tick and one
// rendered frame (ticks, class steps, geometry, raster and pixel output into the frame buffer's
// bitmap) on a fixed spectrum script; the field has run for 20 seconds first so that the bead
// chains are shown. The frame buffer has no window, so presenting copies nothing: the stand-in
// host's copy into its capture window is not the plug-in's cost.
//
//   build/native-release/bench/frame_bench [--benchmark_filter=Frame]
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "base/platform.h"
#include "base/text.h"
#include "engine/audio_levels.h"
#include "engine/context.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/visual_class.h"
#include "host/engine_calls.h"
#include "host/frame_buffer.h"
#include "tools/scripted_spectrum.h"

namespace {

constexpr int32_t kEdition = 2;
constexpr int kWarmUpTicks = 800;

// One engine context of edition 2 on a stand-in window of the given size.
class EditionRun {
 public:
  EditionRun(int32_t width, int32_t height, int32_t viewpoint) {
    mb::setEditionIndex(kEdition);
    mb::prepareEngine();
    mb::EngineSizes sizes = {};
    mb::engineCommand(nullptr, 0.0f, mb::kCommandSizes, &sizes);
    const auto contextSize = static_cast<uint32_t>(sizes.contextSize);
    block_ = mb::allocateGlobalBlock(contextSize + static_cast<uint32_t>(sizes.preferenceSize));
    if (!block_) return;
    context_ = static_cast<mb::EngineContext*>(block_);
    auto* record = reinterpret_cast<mb::PreferenceRecord*>(static_cast<uint8_t*>(block_) + contextSize);
    mb::initPreferenceDefaults(record);
    mb::EditionSettings* slot = mb::editionSettings(record, kEdition);
    slot->viewpoint = viewpoint;
    slot->viewpointPolicy = 0;
    if (!mb::createFrameBuffer(nullptr, mb::DrawRect{0, 0, width, height})) return;
    if (!mb::engineInit(context_, record, 0.0f, 1)) {
      context_ = nullptr;
      return;
    }
    mb::engineResize(context_, 0.0f, width, height);
    for (int i = 0; i < kWarmUpTicks; ++i) frame();
  }
  ~EditionRun() {
    if (context_) mb::engineFree(context_);
    mb::releaseFrameBuffer();
    if (block_) mb::freeGlobalBlock(block_);
  }
  bool ok() const { return context_ != nullptr; }

  void frame() {
    ++tick_;
    const float now = static_cast<float>(tick_ * 0.025);
    mb::SpectrumFrame spectrum;
    scriptedSpectrum(tick_, &spectrum);
    mb::engineCommand(context_, now, mb::kCommandSpectrum, &spectrum);
    mb::engineRender(context_, now);
  }

 private:
  void* block_ = nullptr;
  mb::EngineContext* context_ = nullptr;
  int tick_ = 0;
};

void Frame(benchmark::State& state) {
  EditionRun run(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)),
                 static_cast<int32_t>(state.range(2)));
  if (!run.ok()) {
    state.SkipWithError("engineInit failed");
    return;
  }
  for (auto _ : state) run.frame();
  state.SetItemsProcessed(state.iterations() * state.range(0) * state.range(1));
}

// Every pixel of the picture written once, a row at a time, through the solid-span writer.
void PixelFloor(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  if (!mb::createFrameBuffer(nullptr, mb::DrawRect{0, 0, width, height}) || !mb::bindFrameTarget()) {
    mb::releaseFrameBuffer();
    state.SkipWithError("no frame buffer");
    return;
  }
  const mb::FrameTarget& target = mb::frameTarget();
  mb::BiasedRgb colour = {2147483648.0f, 2147483648.0f, 2147483648.0f};
  for (auto _ : state) {
    uint8_t* row = target.topRow;
    for (int32_t y = 0; y < height; ++y, row += target.pitch) target.solid(row, width, &colour);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  mb::releaseFrameBuffer();
}

// Every pixel of the picture written once, a row at a time, as one gradient run across the row.
void GradientFloor(benchmark::State& state) {
  const auto width = static_cast<int32_t>(state.range(0));
  const auto height = static_cast<int32_t>(state.range(1));
  if (!mb::createFrameBuffer(nullptr, mb::DrawRect{0, 0, width, height}) || !mb::bindFrameTarget()) {
    mb::releaseFrameBuffer();
    state.SkipWithError("no frame buffer");
    return;
  }
  const mb::FrameTarget& target = mb::frameTarget();
  // Levels 0x1000 to 0xF000 in red, the reverse in green, 0x8000 throughout in blue.
  const mb::BiasedRgb colours[2] = {
      {2147483648.0f + 256.0f * 0x1000, 2147483648.0f + 256.0f * 0xF000, 2147483648.0f + 256.0f * 0x8000},
      {2147483648.0f + 256.0f * 0xF000, 2147483648.0f + 256.0f * 0x1000, 2147483648.0f + 256.0f * 0x8000}};
  for (auto _ : state) {
    uint8_t* row = target.topRow;
    for (int32_t y = 0; y < height; ++y, row += target.pitch) target.gradient(row, width, colours);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * width * height);
  mb::releaseFrameBuffer();
}

// Width, height and (frames) the viewpoint.
void FrameSizes(benchmark::internal::Benchmark* b) {
  for (const auto& size : {std::pair{640, 480}, std::pair{1280, 720}, std::pair{1920, 1080}})
    for (int viewpoint = 0; viewpoint < 4; ++viewpoint) b->Args({size.first, size.second, viewpoint});
  b->ArgNames({"width", "height", "viewpoint"});
}

void FloorSizes(benchmark::internal::Benchmark* b) {
  for (const auto& size : {std::pair{640, 480}, std::pair{1280, 720}, std::pair{1920, 1080}})
    b->Args({size.first, size.second});
  b->ArgNames({"width", "height"});
}

BENCHMARK(Frame)->Apply(FrameSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(PixelFloor)->Apply(FloorSizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(GradientFloor)->Apply(FloorSizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
