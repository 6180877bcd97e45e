// What every visual class must do, one row per class: a sane descriptor, registered at its index
// in its editions and nowhere else, a failed create at every allocation freeing all it took, modes
// and variants outside the class's range arriving as 0, and hashed pictures that the native and
// the i686 builds must both produce (a mismatch writes the picture beside the test).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "base/text.h"
#include "render/arena.h"
#include "tests/test_support.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/class_table.h"
#include "visuals/common/band_background.h"
#include "visuals/common/flat_background.h"
#include "visuals/common/gradient_background.h"
#include "visuals/common/orbiting_diamonds_background.h"
#include "visuals/common/orbiting_rings_background.h"
#include "visuals/common/rotating_grid_background.h"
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

constexpr int32_t kEveryEdition = -1;
constexpr int32_t kPictureWidth = 160;
constexpr int32_t kPictureHeight = 120;
constexpr int32_t kPixels = kPictureWidth * kPictureHeight;

struct ClassRow;

// One run of a class for its pictures: an instance on a zero context with settled colours, and
// the picture it is drawn into.
class FrameRun {
 public:
  FrameRun(const ClassRow& row);

  bool created() const { return instance_.created(); }
  EngineContext* context() { return context_.get(); }
  float* levels() { return context_->levels.entries; }
  ClassInstance& instance() { return instance_; }
  void setMode(int32_t mode) { instance_.setMode(mode); }
  void step(int32_t ticks) { instance_.step(ticks); }
  void prepareFrame() { instance_.prepareFrame(); }
  // Draws one variant at full level into a new picture; the render layers it made.
  int32_t draw(int32_t variant) {
    picture_.beginFrame();
    instance_.draw(1.0f, variant);
    int32_t layers = 0;
    for (const RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) ++layers;
    return layers;
  }
  // Composes what was drawn and expects its hash and a lit part of the picture within bounds.
  void expectPicture(uint64_t hash, int32_t minLit, int32_t maxLit, const std::string& what) {
    ASSERT_TRUE(picture_.compose()) << what;
    EXPECT_GT(picture_.litPixels(), minLit) << what;
    EXPECT_LT(picture_.litPixels(), maxLit) << what;
    picture_.expectHash(hash, name_ + "-" + what);
  }
  // The hash of what was drawn.
  uint64_t pictureHash() {
    EXPECT_TRUE(picture_.compose());
    return picture_.hash();
  }
  // A draw of each variant, 0 up, each with its hash.
  void expectVariants(const std::vector<uint64_t>& hashes, int32_t minLit, int32_t maxLit) {
    for (size_t variant = 0; variant < hashes.size(); ++variant) {
      draw(static_cast<int32_t>(variant));
      expectPicture(hashes[variant], minLit, maxLit, "viewpoint" + std::to_string(variant));
    }
  }

 private:
  std::string name_;
  std::unique_ptr<EngineContext> context_;
  TestPicture picture_;
  ClassInstance instance_;
};

struct ClassRow {
  const char* name;
  const VisualClass* (*getter)();
  int32_t classIndex;
  int32_t edition;  // the edition that registers it, or kEveryEdition
  int32_t maxDrawVariant;
  int32_t maxMode;
  std::vector<ElementRequest> requests;
  int32_t moreAllocationsThan;  // a create makes more allocations than this
  int32_t seed;                 // of the random tables, for the pictures
  int32_t scheme;               // colour scheme of the pictures
  std::function<void(FrameRun&)> pictures;
  // Every audio level a different value, one picture at this mode; -1: the class reads no levels.
  int32_t distinctLevelsMode;
  uint64_t distinctLevelsHash;
  // Puts back state the class keeps outside its instances, before each run (null: none).
  void (*resetShared)() = nullptr;
};

void PrintTo(const ClassRow& row, std::ostream* out) { *out << row.name; }

FrameRun::FrameRun(const ClassRow& row)
    : name_(row.name),
      context_((row.resetShared ? row.resetShared() : void(), initMathTables(row.seed),
                contextWithSettledColours(row.scheme))),
      picture_(kPictureWidth, kPictureHeight),
      instance_(row.getter(), context_.get()) {}

void backgroundPicture(FrameRun& run, uint64_t hash) {
  run.step(100);
  run.prepareFrame();
  run.draw(0);
  run.expectPicture(hash, kPixels / 2, kPixels + 1, "frame");
}

const std::vector<ClassRow>& classRows() {
  static const std::vector<ClassRow> kRows = {
      {"flat_background",
       flatBackgroundClass,
       0,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0x27cab5f2a290b825ull); },
       -1,
       0},
      {"band_background",
       bandBackgroundClass,
       1,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0xc309565416279945ull); },
       -1,
       0},
      {"gradient_background",
       gradientBackgroundClass,
       2,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0xab4738f7fd0c5c05ull); },
       -1,
       0},
      {"orbiting_diamonds_background",
       orbitingDiamondsBackgroundClass,
       3,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0x6d9d1d9af68d89d0ull); },
       -1,
       0},
      {"rotating_grid_background",
       rotatingGridBackgroundClass,
       4,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0x22819a7c15e7a389ull); },
       -1,
       0},
      {"orbiting_rings_background",
       orbitingRingsBackgroundClass,
       5,
       kEveryEdition,
       0,
       0,
       {},
       0,
       5,
       4,
       [](FrameRun& run) { backgroundPicture(run, 0xc3c2ff3a05151d4cull); },
       -1,
       0},
      {"cluster_burst_field",
       clusterBurstFieldClass,
       kEditionVisualClass,
       0,
       3,
       8,
       {{static_cast<int32_t>(std::max(sizeof(ClusterParticle), sizeof(SceneNode))), 4000}},
       36,
       3,
       1,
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
       7,
       0x56dbe4725337a75aull},
      {"fountain_field",
       fountainFieldClass,
       kEditionVisualClass,
       1,
       3,
       9,
       {{static_cast<int32_t>(sizeof(SceneNode)), 8000}, {static_cast<int32_t>(sizeof(SceneNode)), 400}},
       21 * 4,
       7,
       1,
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
       3,
       0x3ef55046b23a78feull,
       [] { fountainTwinkleCounters()[0] = fountainTwinkleCounters()[1] = 0; }},
      {"bead_chain_field",
       beadChainFieldClass,
       kEditionVisualClass,
       2,
       3,
       0,
       {},
       576,
       3,
       1,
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
       0,
       0x2f6d60361b13fbadull},
      {"fireworks_show",
       fireworksShowClass,
       kEditionVisualClass,
       3,
       3,
       7,
       {{static_cast<int32_t>(std::max(sizeof(FireworkParticle), sizeof(SceneNode))), 16000}},
       0,
       3,
       1,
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
       4,
       0x67379bdfdc69384bull},
      {"ripple_surface",
       rippleSurfaceClass,
       kEditionVisualClass,
       4,
       0,
       7,
       {},
       5,
       11,
       9,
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
       6,
       0xa14eb7406335de21ull},
      {"level_history_trails",
       levelHistoryTrailsClass,
       kEditionVisualClass,
       5,
       3,
       5,
       {},
       40,
       3,
       1,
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
       2,
       0xc356e90a724241bcull},
      {"ring_burst_field",
       ringBurstFieldClass,
       kEditionVisualClass,
       6,
       3,
       10,
       {{static_cast<int32_t>(std::max(sizeof(BurstParticle), sizeof(SceneNode))), 4000}},
       36 + kRingBurstGeometryCount,
       3,
       1,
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
             {0x8a0f0697a2df1caaull, 0x726bde8ae909757eull, 0xcfd9b0efd7fc2235ull, 0x6fd93fbab5eccb36ull}, kPixels / 50,
             kPixels);  // glow on black
       },
       2,
       0xe8cd92693284e83aull},
      {"lamp_pattern_show",
       lampPatternShowClass,
       kEditionVisualClass,
       7,
       4,
       89,
       {},
       3 * kLampDecorationCount,
       5,
       2,
       [](FrameRun& run) {
         run.levels()[kLampShowLevel] = 0.6f;
         run.setMode(77);
         run.step(320);
         run.prepareFrame();
         run.expectVariants({0x2a01dedd54c2966dull, 0xe80e75b31be2a936ull, 0x8c24c6a29083449full, 0xd33806ef8c3ce09eull,
                             0x27c9065c909231efull},
                            0, kPixels + 1);
       },
       77,
       0x7f821c7847aaf8d6ull},
  };
  return kRows;
}

class VisualClassSuite : public ::testing::TestWithParam<ClassRow> {};

TEST_P(VisualClassSuite, HasASaneDescriptor) {
  const ClassRow& row = GetParam();
  const VisualClass* c = row.getter();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c, row.getter());  // one descriptor
  EXPECT_GT(c->instanceSize, 0);
  EXPECT_NE(c->create, nullptr);
  EXPECT_NE(c->destroy, nullptr);
  EXPECT_NE(c->draw, nullptr);
  EXPECT_EQ(c->unused, nullptr);
  EXPECT_EQ(c->maxDrawVariant, row.maxDrawVariant);
  EXPECT_EQ(c->maxMode, row.maxMode);
  EXPECT_EQ(c->createArgument, 0);
  EXPECT_EQ(c->requests == nullptr, c->requestCount == 0);
  ASSERT_EQ(c->requestCount, static_cast<int32_t>(row.requests.size()));
  for (int32_t k = 0; k < c->requestCount; ++k) {
    EXPECT_EQ(c->requests[k].elementSize, row.requests[k].elementSize) << "request " << k;
    EXPECT_EQ(c->requests[k].elementCount, row.requests[k].elementCount) << "request " << k;
  }
}

TEST_P(VisualClassSuite, IsRegisteredAtItsIndexInItsEditionsOnly) {
  const ClassRow& row = GetParam();
  for (int32_t edition = 0; edition < kEditionCount; ++edition) {
    const ClassTable table = editionClassTable(edition);
    const bool registers = row.edition == kEveryEdition || row.edition == edition;
    EXPECT_EQ(table[row.classIndex] == row.getter(), registers) << "edition " << edition;
    for (int32_t index = 0; index < kClassCount; ++index) {
      if (index != row.classIndex) {
        EXPECT_NE(table[index], row.getter()) << "edition " << edition << " index " << index;
      }
    }
  }
}

TEST_P(VisualClassSuite, AFailedCreateAtEveryAllocationFreesAllItTook) {
  const ClassRow& row = GetParam();
  auto context = contextWithSettledColours(0);
  expectFailedCreatesFreeWhatTheyMade([&] { return createAndDestroy(row.getter(), context.get()); },
                                      row.moreAllocationsThan);
}

// Through the engine's calls, a mode or variant outside the class's range gives the picture that
// 0 gives.
TEST_P(VisualClassSuite, ModesAndVariantsOutsideTheRangeArriveAsZero) {
  const ClassRow& row = GetParam();
  const VisualClass* c = row.getter();
  auto pictureOf = [&](int32_t mode, int32_t variant) {
    FrameRun run(row);
    EXPECT_TRUE(run.created());
    for (int32_t i = 0; i < kLevelCount; ++i) run.levels()[i] = 0.5f;
    run.setMode(mode);
    run.step(40);
    run.prepareFrame();
    run.draw(variant);
    return run.pictureHash();
  };
  const uint64_t zero = pictureOf(0, 0);
  const int32_t outside[] = {-1, INT_MIN, c->maxMode + 1, INT_MAX};
  for (int32_t mode : outside) EXPECT_EQ(pictureOf(mode, 0), zero) << "mode " << mode;
  const int32_t outsideVariants[] = {-1, INT_MIN, c->maxDrawVariant + 1, INT_MAX};
  for (int32_t variant : outsideVariants) EXPECT_EQ(pictureOf(0, variant), zero) << "variant " << variant;
}

TEST_P(VisualClassSuite, PicturesAreTheSameOnEveryTarget) {
  const ClassRow& row = GetParam();
  FrameRun run(row);
  ASSERT_TRUE(run.created());
  row.pictures(run);
  run.instance().destroy();
  EXPECT_TRUE(run.instance().pool().full()) << "every pool element back after destroy";
}

// Every audio level a value of its own: a class that reads one level in place of another draws
// another picture.
TEST_P(VisualClassSuite, EachAudioLevelIsReadFromItsOwnEntry) {
  const ClassRow& row = GetParam();
  if (row.distinctLevelsMode < 0) GTEST_SKIP() << "the class reads no audio levels";
  FrameRun run(row);
  ASSERT_TRUE(run.created());
  for (int32_t i = 0; i < kLevelCount; ++i) run.levels()[i] = 0.2f + 0.75f * static_cast<float>(i) / kLevelCount;
  run.setMode(row.distinctLevelsMode);
  run.step(150);
  run.prepareFrame();
  run.draw(0);
  run.expectPicture(row.distinctLevelsHash, 0, kPixels + 1, "distinct-levels");
}

INSTANTIATE_TEST_SUITE_P(EveryClass, VisualClassSuite, ::testing::ValuesIn(classRows()),
                         [](const ::testing::TestParamInfo<ClassRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mb::test
