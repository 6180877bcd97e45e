#include "tests/visuals/background_fixture.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "base/math_tables.h"
#include "engine/colours.h"
#include "render/arena.h"
#include "render/compose.h"
#include "render/pixel_writers.h"

namespace mb::test {

std::ostream& operator<<(std::ostream& out, const AnimatorRef& ref) {
  return out << "{set " << ref.set << " shade " << ref.shade << " variant " << ref.variant << "}";
}

AnimatorRef animatorOf(const EngineContext& context, const Material* material) {
  for (int32_t set = 0; set < kColourSets; ++set)
    for (int32_t shade = 0; shade < kColourShades; ++shade)
      for (int32_t variant = 0; variant < kColourVariants; ++variant)
        if (&context.colourAnimators[set][shade][variant].material == material) return {set, shade, variant};
  return {-1, -1, -1};
}

Instance::Instance(const VisualClass* visualClass, EngineContext* context)
    : visualClass_(visualClass),
      block_((static_cast<size_t>(visualClass->instanceSize) + sizeof(std::max_align_t) - 1) /
             sizeof(std::max_align_t)) {
  std::memset(block_.data(), 0, block_.size() * sizeof(std::max_align_t));  // padding bytes too
  created_ = visualClass_->create(data(), context, nullptr, visualClass_->createArgument);
}

Instance::~Instance() { destroy(); }

void Instance::step(int32_t ticks) {
  for (int32_t i = 0; i < ticks; ++i) visualClass_->step(data());
}

void Instance::destroy() {
  if (created_) visualClass_->destroy(data());
  created_ = false;
}

void BackgroundTest::reseed(int32_t seed) {
  initMathTables(seed);
  runColourSchemeSelection(context_->colourAnimators, 0);
}

namespace {

std::vector<Emission> gEmissions;

EmitResult recordShape(const ShapeContext& c) {
  gEmissions.push_back(Emission{c.shape,
                                c.view->layer,
                                c.view->layer->sampleStep,
                                c.node->opacity,
                                {c.node->position[0], c.node->position[1], c.node->position[2]}});
  return kEmitContinue;
}

const ShapeEmitters kRecordingEmitters = {recordShape, recordShape, recordShape};

}  // namespace

RecordingRenderer::RecordingRenderer() : arena_(kRenderArenaSize) {
  initRenderer(arena_.data(), arena_.size());
  setViewportForPicture(640, 480);
  setShapeEmitters(&kRecordingEmitters);
  beginFrame();
}

RecordingRenderer::~RecordingRenderer() {
  setShapeEmitters(nullptr);
  gEmissions.clear();
}

void RecordingRenderer::beginFrame() {
  beginRenderFrame();
  gEmissions.clear();
}

const std::vector<Emission>& RecordingRenderer::emissions() const { return gEmissions; }

int32_t RecordingRenderer::layerCount() const {
  int32_t n = 0;
  for (const RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) ++n;
  return n;
}

FrameRenderer::FrameRenderer(int32_t width, int32_t height)
    : width_(width), height_(height), arena_(kRenderArenaSize), pixels_(static_cast<size_t>(width) * height * 3) {
  initRenderer(arena_.data(), arena_.size());
  setViewportForPicture(width, height);
  setShapeEmitters(nullptr);
  beginFrame();
}

void FrameRenderer::beginFrame() { beginRenderFrame(); }

const std::vector<uint8_t>& FrameRenderer::compose() {
  std::fill(pixels_.begin(), pixels_.end(), uint8_t{0});
  const FrameTarget target = {pixels_.data(), 3, width_ * 3, writeGradientSpan, writeSolidSpan, writePixel};
  EXPECT_TRUE(composeFrameRows(target, width_, height_));
  return pixels_;
}

}  // namespace mb::test
