// The backgrounds inside a running engine: made by engineInit, shown on layer 1 and cross-faded
// through layer 0 when the selection changes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/text.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/settings.h"
#include "tests/visuals/background_fixture.h"
#include "visuals/class_table.h"
#include "visuals/common/orbiting_diamonds_background.h"
#include "visuals/common/orbiting_diamonds_background_internal.h"
#include "visuals/common/orbiting_rings_background.h"
#include "visuals/common/orbiting_rings_background_internal.h"

namespace mb::test {
namespace {

// An engine block as the host makes it: header, pool, arena, then the preference record.
class RunningEngine {
 public:
  explicit RunningEngine(int32_t background) {
    sizeElementPool(editionClassTable(editionIndex()));
    // The backgrounds alone: no edition visual, no song information.
    for (int32_t i = kBackgroundCount; i < kClassCount; ++i) registerVisualClass(i, nullptr);
    computeElementPoolTotals();
    engineCommand(nullptr, 0.0f, kCommandSizes, &sizes_);
    const size_t bytes = static_cast<size_t>(sizes_.contextSize) + static_cast<size_t>(sizes_.preferenceSize);
    storage_.reset(new std::max_align_t[(bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]());
    auto* record =
        reinterpret_cast<PreferenceRecord*>(reinterpret_cast<unsigned char*>(storage_.get()) + sizes_.contextSize);
    initPreferenceDefaults(record);
    EditionSettings* slot = editionSettings(record, editionIndex());
    slot->background = background;
    slot->backgroundPolicy = 0;  // fixed: nothing switches on its own
    slot->showLogoAtStart = 0;
    live_ = engineInit(context(), record, 0.5f, 1234);
    if (live_) engineResize(context(), context()->simTime - 0.0125f, 640, 480);
  }
  ~RunningEngine() {
    if (live_) engineFree(context());
    sizeElementPool(editionClassTable(editionIndex()));
    computeElementPoolTotals();
  }
  bool live() const { return live_; }
  EngineContext* context() { return reinterpret_cast<EngineContext*>(storage_.get()); }
  void tick(int32_t count) {
    for (int32_t i = 0; i < count; ++i) engineIdle(context(), context()->simTime + 0.0125f);
  }
  // Renders the current tick's frame without advancing.
  void render() { engineRender(context(), context()->simTime - 0.0125f); }

 private:
  EngineSizes sizes_{};
  std::unique_ptr<std::max_align_t[]> storage_;
  bool live_ = false;
};

TEST(BackgroundLayersTest, EngineMakesEveryBackgroundAndShowsTheSelectedOneOnLayer1) {
  RecordingRenderer renderer;  // only its emitters are used: engineInit takes its own arena
  RunningEngine engine(3);
  ASSERT_TRUE(engine.live());
  EngineContext* ctx = engine.context();
  for (int32_t i = 0; i < kBackgroundCount; ++i) EXPECT_NE(ctx->classes[i].instance, nullptr) << i;
  engine.tick(200);
  const DisplayLayer& shown = ctx->layers[kBackgroundLayer];
  EXPECT_EQ(shown.state, LayerState::Shown);
  EXPECT_EQ(shown.entry, &ctx->classes[3]);
  EXPECT_EQ(shown.level, 1.0f);
  EXPECT_EQ(ctx->layers[kOutgoingBackgroundLayer].state, LayerState::Idle);
  // The colours follow the scheme: the backdrop draws set 0 shade 0 of the context.
  auto* diamonds = static_cast<OrbitingDiamondsBackground*>(ctx->classes[3].instance);
  EXPECT_EQ(animatorOf(*ctx, diamonds->backdropView->roots->shape->materials->entry(0)), (AnimatorRef{0, 0, 0}));
}

TEST(BackgroundLayersTest, ANewSelectionCrossFadesFromLayer0ToLayer1) {
  RecordingRenderer renderer;
  RunningEngine engine(3);
  ASSERT_TRUE(engine.live());
  EngineContext* ctx = engine.context();
  engine.tick(200);
  auto* diamonds = static_cast<OrbitingDiamondsBackground*>(ctx->classes[3].instance);
  auto* rings = static_cast<OrbitingRingsBackground*>(ctx->classes[5].instance);
  const BinaryAngle diamondStart = diamonds->orbits[0].angle;
  const BinaryAngle ringStart = rings->orbits[0].angle;

  ctx->currentBackground = 5;
  applyBackground(ctx);
  engine.tick(60);
  const DisplayLayer& outgoing = ctx->layers[kOutgoingBackgroundLayer];
  const DisplayLayer& incoming = ctx->layers[kBackgroundLayer];
  ASSERT_EQ(outgoing.entry, &ctx->classes[3]);
  ASSERT_EQ(incoming.entry, &ctx->classes[5]);
  EXPECT_GT(outgoing.level, 0.0f);
  EXPECT_LT(outgoing.level, 1.0f);
  EXPECT_GT(incoming.level, 0.0f);
  EXPECT_LT(incoming.level, 1.0f);
  // Both are stepped while both are shown.
  EXPECT_NE(diamonds->orbits[0].angle, diamondStart);
  EXPECT_EQ(rings->orbits[0].angle, ringStart + 60u * rings->orbits[0].speed);

  renderer.beginFrame();
  engine.render();
  // Layer 0 first: the diamonds' backdrop and ten diamonds at the outgoing level, then the rings'
  // backdrop and five rings at the incoming level.
  std::vector<float> expected = {outgoing.level};
  for (int32_t i = 0; i < kDiamondOrbitCount; ++i) expected.push_back(outgoing.level * 0.4f);
  expected.push_back(incoming.level);
  for (int32_t i = 0; i < kRingOrbitCount; ++i) expected.push_back(incoming.level * 0.3f);
  const std::vector<Emission>& drawn = renderer.emissions();
  ASSERT_EQ(drawn.size(), expected.size());
  for (size_t i = 0; i < drawn.size(); ++i) EXPECT_FLOAT_EQ(drawn[i].opacity, expected[i]) << i;
  EXPECT_EQ(renderer.layerCount(), 4);

  // Once the fade is over the diamonds rest where they stopped.
  engine.tick(200);
  EXPECT_EQ(outgoing.state, LayerState::Idle);
  EXPECT_EQ(ctx->classes[3].users, 0);
  const BinaryAngle resting = diamonds->orbits[0].angle;
  engine.tick(10);
  EXPECT_EQ(diamonds->orbits[0].angle, resting);
}

}  // namespace
}  // namespace mb::test
