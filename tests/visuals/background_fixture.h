// Fixtures for the background tests: a bare engine context (colour animators only), instances
// made straight from a class descriptor, and a renderer whose shape emitters record what each
// drawn shape received instead of rasterising it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/context.h"
#include "engine/visual_class.h"
#include "render/geometry.h"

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

// An instance of a class in a zero-filled block, created on construction and destroyed with the
// object (when create succeeded).
class Instance {
 public:
  Instance(const VisualClass* visualClass, EngineContext* context);
  ~Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  bool created() const { return created_; }
  void* data() { return block_.data(); }
  template <typename T>
  T* as() {
    return static_cast<T*>(data());
  }
  void step(int32_t ticks = 1);
  void prepareFrame() { visualClass_->prepareFrame(data()); }
  void draw(float level) { visualClass_->draw(data(), 0, 1.0f, level); }
  void setMode(int32_t mode) { visualClass_->setMode(data(), mode); }
  void destroy();  // through the class once; later calls do nothing

 private:
  const VisualClass* visualClass_;
  std::vector<std::max_align_t> block_;
  bool created_ = false;
};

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

// The whole renderer (geometry and raster stages) on an arena of its own, writing frames of
// width x height into memory: three bytes per pixel, blue, green, red, top row first.
class FrameRenderer {
 public:
  FrameRenderer(int32_t width, int32_t height);
  void beginFrame();
  // Rasterises the views drawn since beginFrame; the picture is black where nothing was drawn.
  const std::vector<uint8_t>& compose();
  // Blue, green, red of one pixel.
  const uint8_t* pixel(int32_t x, int32_t y) const { return &pixels_[(static_cast<size_t>(y) * width_ + x) * 3]; }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<unsigned char> arena_;
  std::vector<uint8_t> pixels_;
};

}  // namespace mb::test
