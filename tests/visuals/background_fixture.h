// Fixtures for the background tests: a bare engine context (colour animators only) and a renderer
// whose shape emitters record what each drawn shape received instead of rasterising it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/context.h"
#include "engine/visual_class.h"
#include "render/geometry.h"
#include "tests/visuals/visual_test_support.h"

namespace mb::test {

// Which colour animator a material belongs to; set -1 when it is none of the context's.
struct AnimatorRef {
  int32_t set;
  int32_t shade;
  int32_t variant;
  bool operator==(const AnimatorRef&) const = default;
};
std::ostream& operator<<(std::ostream& out, const AnimatorRef& ref);

AnimatorRef animatorOf(const EngineContext& context, const Material* material);

// A zero context with seeded random tables and the basic colour scheme.
class BackgroundTest : public ::testing::Test {
 protected:
  void SetUp() override { reseed(7); }
  void reseed(int32_t seed);
  EngineContext* ctx() { return context_.get(); }
  const Material* animated(int32_t set, int32_t shade, int32_t variant) {
    return &context_->colourAnimators[set][shade][variant].material;
  }

  std::unique_ptr<EngineContext> context_ = std::make_unique<EngineContext>();
};

// What one drawn shape received from renderView.
struct Emission {
  const Shape* shape;
  const RenderLayer* layer;
  float sampleStep;  // the layer's
  float opacity;     // the node's accumulated opacity (view fade included)
  float position[3];
};

// The renderer on an arena of its own with a 640 x 480 viewport and recording emitters; the
// renderer's own emitters come back at the end.
class RecordingRenderer {
 public:
  RecordingRenderer();
  ~RecordingRenderer();
  void beginFrame();
  const std::vector<Emission>& emissions() const;
  int32_t layerCount() const;  // render layers made since beginFrame

 private:
  std::vector<unsigned char> arena_;
};

}  // namespace mb::test
