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

}  // namespace mb::test
