// The eight edition visuals in the class suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/scene.h"
#include "tests/visuals/class_suite.h"
#include "visuals/edition/bead_chain_field.h"
#include "visuals/edition/bead_chain_field_internal.h"
#include "visuals/edition/cluster_burst_field.h"
#include "visuals/edition/cluster_burst_field_internal.h"
#include "visuals/edition/fireworks_show.h"
#include "visuals/edition/fireworks_show_internal.h"
#include "visuals/edition/fountain_field.h"
#include "visuals/edition/fountain_field_internal.h"
#include "visuals/edition/lamp_pattern_show.h"
#include "visuals/edition/lamp_pattern_show_internal.h"
#include "visuals/edition/level_history_trails.h"
#include "visuals/edition/level_history_trails_internal.h"
#include "visuals/edition/ring_burst_field.h"
#include "visuals/edition/ring_burst_field_internal.h"
#include "visuals/edition/ripple_surface.h"
#include "visuals/edition/ripple_surface_internal.h"

namespace mb::test {
namespace {

const std::vector<ClassRow>& editionVisualRows() {
  static const std::vector<ClassRow> kRows = {
      {.name = "cluster_burst_field",
       .getter = clusterBurstFieldClass,
       .classIndex = kEditionVisualClass,
       .edition = 0,
       .maxDrawVariant = 3,
       .maxMode = 8,
       .requests = {{static_cast<int32_t>(std::max(sizeof(ClusterParticle), sizeof(SceneNode))), 4000}},
       .moreAllocationsThan = 36,
       .seed = 3,
       .scheme = 1,
       .pictures =
           [](FrameRun& run) {
             run.levels()[kClusterBurstEvenLevel] = 0.7f;
             run.levels()[kClusterBurstOddLevel] = 0.45f;
             run.levels()[50] = 0.6f;
             run.levels()[60] = 0.5f;
             run.setMode(8);
             run.step(100);
             run.setMode(7);
             run.step(60);
             run.prepareFrame();
             run.expectVariants(
                 {0x82d2f420786cb511ull, 0xa5857d00057014ccull, 0xc9e224254c5594b3ull, 0x441bd464526c3b3full}, 50,
                 kPixels / 2);  // sparks on black
           },
       .distinctLevelsMode = 7,
       .distinctLevelsHash = 0x56dbe4725337a75aull},
      {.name = "fountain_field",
       .getter = fountainFieldClass,
       .classIndex = kEditionVisualClass,
       .edition = 1,
       .maxDrawVariant = 3,
       .maxMode = 9,
       .requests = {{static_cast<int32_t>(sizeof(SceneNode)), 8000}, {static_cast<int32_t>(sizeof(SceneNode)), 400}},
       .moreAllocationsThan = 21 * 4,
       .seed = 7,
       .scheme = 1,
       .pictures =
           [](FrameRun& run) {
             for (int32_t i = 0; i < kLevelCount; ++i) run.levels()[i] = 0.3f + 0.01f * static_cast<float>(i % 40);
             run.setMode(3);
             run.step(120);
             run.prepareFrame();
             fountainTwinkleCounters()[0] = fountainTwinkleCounters()[1] = 0;
             const uint64_t hashes[4] = {0x611118dec944a178ull, 0x491aa9ecf567c309ull, 0x526f2bbba64df3f7ull,
                                         0x41495cb8804441d4ull};
             for (int32_t variant = 0; variant < 4; ++variant) {
               EXPECT_EQ(run.draw(variant), 2);
               run.expectPicture(hashes[variant], 100, kPixels / 2, "viewpoint" + std::to_string(variant));
             }
           },
       .distinctLevelsMode = 3,
       .distinctLevelsHash = 0x3ef55046b23a78feull,
       .resetShared = [] { fountainTwinkleCounters()[0] = fountainTwinkleCounters()[1] = 0; }},
      {.name = "bead_chain_field",
       .getter = beadChainFieldClass,
       .classIndex = kEditionVisualClass,
       .edition = 2,
       .maxDrawVariant = 3,
       .maxMode = 0,
       .moreAllocationsThan = 576,
       .seed = 3,
       .scheme = 1,
       .pictures =
           [](FrameRun& run) {
             run.levels()[kBeadChainEvenLevel] = 0.7f;
             run.levels()[kBeadChainOddLevel] = 0.45f;
             run.step(80);
             const uint64_t hashes[4] = {0x77372559721b32b5ull, 0x5fabba3e2ad829d0ull, 0x2d8c355531817f63ull,
                                         0x4f121ea3ccbe2dbeull};
             for (int32_t variant = 0; variant < 4; ++variant) {
               EXPECT_EQ(run.draw(variant), variant + 1);  // one render of the field per turntable copy
               run.expectPicture(hashes[variant], 0, kPixels / 4, "viewpoint" + std::to_string(variant));
             }
           },
       .distinctLevelsMode = 0,
       .distinctLevelsHash = 0x2f6d60361b13fbadull},
      {.name = "fireworks_show",
       .getter = fireworksShowClass,
       .classIndex = kEditionVisualClass,
       .edition = 3,
       .maxDrawVariant = 3,
       .maxMode = 7,
       .requests = {{static_cast<int32_t>(std::max(sizeof(FireworkParticle), sizeof(SceneNode))), 16000}},
       .moreAllocationsThan = 0,
       .seed = 3,
       .scheme = 1,
       .pictures =
           [](FrameRun& run) {
             run.levels()[kFireworksEvenLevel] = 0.8f;
             run.levels()[kFireworksOddLevel] = 0.55f;
             run.setMode(4);
             run.step(240);
             run.prepareFrame();
             EXPECT_LT(run.instance().pool().quota()->remaining, kFireworksElementCount);
             run.expectVariants(
                 {0x49fd2d1f76c939c8ull, 0x3e09a5f9be552707ull, 0x04e0f88362d424caull, 0xe440f169e13f4100ull}, 0,
                 kPixels / 2);  // sparks on black
           },
       .distinctLevelsMode = 4,
       .distinctLevelsHash = 0x67379bdfdc69384bull},
      {.name = "ripple_surface",
       .getter = rippleSurfaceClass,
       .classIndex = kEditionVisualClass,
       .edition = 4,
       .maxDrawVariant = 0,
       .maxMode = 7,
       .moreAllocationsThan = 5,
       .seed = 11,
       .scheme = 9,
       .pictures =
           [](FrameRun& run) {
             run.levels()[kRippleLevel] = 0.7f;
             const int32_t modes[2] = {0, 6};
             const uint64_t hashes[2] = {0xe31d4c36de94486cull, 0xe9a886a0554a62faull};
             for (int32_t k = 0; k < 2; ++k) {
               run.setMode(modes[k]);
               run.step(200);
               run.prepareFrame();
               run.draw(0);
               run.expectPicture(hashes[k], 0, kPixels + 1, "mode" + std::to_string(modes[k]));
             }
           },
       .distinctLevelsMode = 6,
       .distinctLevelsHash = 0xa14eb7406335de21ull},
      {.name = "level_history_trails",
       .getter = levelHistoryTrailsClass,
       .classIndex = kEditionVisualClass,
       .edition = 5,
       .maxDrawVariant = 3,
       .maxMode = 5,
       .moreAllocationsThan = 40,
       .seed = 3,
       .scheme = 1,
       .pictures =
           [](FrameRun& run) {
             struct Case {
               int32_t mode;
               int32_t variant;
               float level;  // all four levels, varied per tick
               uint64_t hash;
             };
             const Case cases[] = {
                 {0, 0, 0.7f, 0x73de5fca9320e07bull}, {1, 1, 0.6f, 0xc2e148a698418008ull},
                 {2, 2, 0.8f, 0x117c956a54a13c27ull}, {3, 3, 0.5f, 0x4e98ad02e4bb98feull},
                 {4, 0, 0.9f, 0xf233f3e3ad94d271ull}, {5, 1, 0.6f, 0x5c385a2d6739bcf4ull},
                 {5, 3, 0.0f, 0x2342e9fe9bd7fe62ull},
             };
             float* levels = run.levels();
             for (const Case& k : cases) {
               run.setMode(k.mode);
               for (int i = 0; i < 160; ++i) {
                 const float wave = k.level * (0.5f + 0.5f * static_cast<float>(i % 20) / 20.0f);
                 levels[54] = wave;
                 levels[42] = k.level - wave * 0.5f;
                 levels[58] = wave * 0.75f;
                 levels[46] = k.level * 0.5f;
                 run.step(1);
               }
               ASSERT_EQ(run.instance().as<LevelHistoryTrails>()->rebuildNext, kHistoryRows);
               run.prepareFrame();
               run.draw(k.variant);
               run.expectPicture(k.hash, 0, kPixels / 2,  // figures on black
                                 "mode" + std::to_string(k.mode) + "-viewpoint" + std::to_string(k.variant));
             }
           },
       .distinctLevelsMode = 2,
       .distinctLevelsHash = 0xc356e90a724241bcull},
      {.name = "ring_burst_field",
       .getter = ringBurstFieldClass,
       .classIndex = kEditionVisualClass,
       .edition = 6,
       .maxDrawVariant = 3,
       .maxMode = 10,
       .requests = {{static_cast<int32_t>(std::max(sizeof(BurstParticle), sizeof(SceneNode))), 4000}},
       .moreAllocationsThan = 36 + kRingBurstGeometryCount,
       .seed = 3,
       .scheme = 1,
       .pictures =
           [](FrameRun& run) {
             run.levels()[kRingBurstEvenLevel] = 0.7f;
             run.levels()[kRingBurstOddLevel] = 0.45f;
             run.levels()[50] = 0.6f;
             run.levels()[60] = 0.5f;
             run.setMode(0);
             run.step(200);
             run.setMode(2);
             run.step(200);
             run.prepareFrame();
             run.expectVariants(
                 {0x8a0f0697a2df1caaull, 0x726bde8ae909757eull, 0xcfd9b0efd7fc2235ull, 0x6fd93fbab5eccb36ull},
                 kPixels / 50,
                 kPixels);  // glow on black
           },
       .distinctLevelsMode = 2,
       .distinctLevelsHash = 0xe8cd92693284e83aull},
      {.name = "lamp_pattern_show",
       .getter = lampPatternShowClass,
       .classIndex = kEditionVisualClass,
       .edition = 7,
       .maxDrawVariant = 4,
       .maxMode = 89,
       .moreAllocationsThan = 3 * kLampDecorationCount,
       .seed = 5,
       .scheme = 2,
       .pictures =
           [](FrameRun& run) {
             run.levels()[kLampShowLevel] = 0.6f;
             run.setMode(77);
             run.step(320);
             run.prepareFrame();
             run.expectVariants({0x2a01dedd54c2966dull, 0xe80e75b31be2a936ull, 0x8c24c6a29083449full,
                                 0xd33806ef8c3ce09eull, 0x27c9065c909231efull},
                                0, kPixels + 1);
           },
       .distinctLevelsMode = 77,
       .distinctLevelsHash = 0x7f821c7847aaf8d6ull},
  };
  return kRows;
}

INSTANTIATE_TEST_SUITE_P(EditionVisuals, VisualClassSuite, ::testing::ValuesIn(editionVisualRows()), rowName);

}  // namespace
}  // namespace mb::test
