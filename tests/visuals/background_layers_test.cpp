// The backgrounds inside a running engine: made by engineInit, shown on layer 1 and cross-faded
// through layer 0 when the selection changes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/settings.h"
#include "tests/visuals/background_fixture.h"
#include "tests/visuals/running_engine.h"
#include "visuals/common/orbiting_diamonds_background.h"
#include "visuals/common/orbiting_diamonds_background_internal.h"
#include "visuals/common/orbiting_rings_background.h"
#include "visuals/common/orbiting_rings_background_internal.h"

namespace mb::test {
namespace {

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
