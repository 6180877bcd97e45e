#include "visuals/edition/lamp_pattern_show.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "base/text.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "engine/visual_class.h"
#include "render/arena.h"
#include "render/geometry.h"
#include "render/renderer.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/edition/lamp_pattern_show_internal.h"

namespace mb {
namespace {

struct LampEmission {
  const RenderLayer* layer;
  const Shape* shape;
};

std::vector<LampEmission> gLampEmissions;

EmitResult recordLampShape(const ShapeContext& c) {
  gLampEmissions.push_back(LampEmission{c.view->layer, c.shape});
  return kEmitContinue;
}

const ShapeEmitters kLampEmitters = {recordLampShape, recordLampShape, recordLampShape};

// Zero-filled memory for one instance.
struct ShowBlock {
  std::vector<std::max_align_t> words = test::zeroedBlock(sizeof(LampPatternShow));
  LampPatternShow* show() { return static_cast<LampPatternShow*>(static_cast<void*>(words.data())); }
};

// A lamp show on a zero context with the basic colours and seeded tables; renderView records
// the shapes it would draw.
class LampPatternShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(3);
    runColourSchemeSelection(context_->colourAnimators, 2);
    for (int i = 0; i < 200; ++i) stepColourAnimators(context_->colourAnimators);
    arena_.resize(kRenderArenaSize);
    initRenderer(arena_.data(), arena_.size());
    setViewportForPicture(640, 480);
    setShapeEmitters(&kLampEmitters);
    ASSERT_TRUE(lampPatternShowCreate(show(), context_.get(), nullptr, 0));
  }
  void TearDown() override {
    lampPatternShowDestroy(show());
    setShapeEmitters(nullptr);
    gLampEmissions.clear();
  }

  LampPatternShow* show() { return block_.show(); }
  void step(int32_t ticks = 1) {
    for (int32_t i = 0; i < ticks; ++i) lampPatternShowStep(show());
  }
  Material* channelMaterial(int32_t k) { return show()->channelShapes[k][0]->materials->entry(0); }
  // The channel a decoration shows: its second child holds the channel's first Shape.
  int32_t channelOf(const SceneNode* decoration) {
    const Shape* first = decoration->firstChild->next->shape;
    for (int32_t k = 0; k < kLampChannelCount; ++k)
      if (show()->channelShapes[k][0] == first) return k;
    return -1;
  }
  int32_t liveSparkles() {
    int32_t n = 0;
    for (Sparkle* s = show()->liveSparkles; s; s = s->next) ++n;
    return n;
  }
  // Sparkle launches on every sub-step from now on.
  void launchEverySubStep() {
    show()->rise = 0.0f;
    show()->sparkleInterval = 1;
  }
  void stopLaunches() { show()->sparkleInterval = INT_MAX; }

  std::unique_ptr<EngineContext> context_ = std::make_unique<EngineContext>();
  std::vector<unsigned char> arena_;
  ShowBlock block_;
};

TEST(LampPatternTableTest, EntriesAndColourings) {
  struct Case {
    int32_t pattern, channel;
    LampStep step;
  };
  const Case cases[] = {
      {0, 0, {0, 0, 10000, 0, 0, 4, 0}},         {0, 6, {0, 0, 10000, 0, 0, 0, 0}},
      {0, 36, {-1, 0, 0, 0, 0, 0, 0}},           {1, 12, {-2, 10, 400, 10, 0, 3, 0}},
      {2, 4, {-2, 20, 290, 20, 500, 5, 0}},      {3, 0, {0, 0, 100000, 0, 0, 4, 0}},
      {3, 35, {-2, 0, 230, 0, 400, 4, 0}},       {4, 8, {1125, 250, 250, 250, 750, 5, 0}},
      {4, 35, {0, 0, 10000, 0, 0, 0, 0}},        {5, 18, {50, 100, 120, 100, 280, 0, 0}},
      {5, 23, {550, 100, 120, 100, 280, 0, 0}},  {6, 0, {-2, 600, 0, 600, 900, 8, 0}},
      {7, 31, {450, 50, 250, 50, 250, 1, 0}},    {8, 30, {-2, 0, 211, 0, 600, 5, 0}},
      {9, 11, {-2, 200, 266, 200, 600, 9, 0}},   {10, 34, {0, 0, 10000, 0, 0, 10, 0}},
      {11, 21, {160, 60, 30, 60, 90, 3, 0}},     {12, 47, {0, 0, 10000, 0, 0, 4, 0}},
      {13, 41, {-2, 200, 266, 200, 600, 10, 0}}, {13, 12, {-1, 0, 0, 0, 0, 0, 0}},
      {14, 0, {-1, 0, 0, 0, 0, 0, 0}},           {14, 46, {0, 0, 10000, 0, 0, 9, 0}},
  };
  for (const Case& k : cases) {
    const LampStep& s = lampPatternEntry(k.pattern, k.channel);
    EXPECT_EQ(std::memcmp(&s, &k.step, sizeof s), 0) << "pattern " << k.pattern << " channel " << k.channel;
  }
  // Channels lit per pattern (counter not -1).
  const int32_t lit[kLampPatternCount] = {24, 24, 22, 24, 36, 26, 20, 26, 24, 24, 24, 24, 36, 29, 36};
  for (int32_t p = 0; p < kLampPatternCount; ++p) {
    int32_t n = 0;
    for (int32_t k = 0; k < kLampChannelCount; ++k) n += lampPatternEntry(p, k).counter != -1 ? 1 : 0;
    EXPECT_EQ(n, lit[p]) << "pattern " << p;
  }
  EXPECT_EQ(lampColouring(0, 5), 7);
  EXPECT_EQ(lampColouring(2, 12), 14);
  EXPECT_EQ(lampColouring(3, 9), 6);
  EXPECT_EQ(lampColouring(5, 47), 2);
}

TEST_F(LampPatternShowTest, CreateBuildsTheOrnamentWithEveryChannelOff) {
  LampPatternShow* s = show();
  EXPECT_EQ(s->view->roots, s->riseGroup);
  EXPECT_EQ(s->riseGroup->firstChild, s->tiltGroup);
  EXPECT_EQ(s->tiltGroup->firstChild, s->sparkleGroup);
  EXPECT_EQ(s->sparkleGroup->next, s->decorationGroup);
  EXPECT_EQ(s->decorationGroup->next, nullptr);
  for (const SceneNode* g : {s->riseGroup, s->tiltGroup, s->decorationGroup, s->sparkleGroup})
    EXPECT_EQ(g->transformKind, kTransformRotateZYX);
  EXPECT_EQ(s->view->camera[1], 200.0f);
  EXPECT_EQ(s->view->camera[2], -600.0f);
  EXPECT_EQ(s->view->projectionDistance, 60.0f);
  EXPECT_EQ(s->view->light, fixedMaterial(3));
  EXPECT_EQ(s->rise, -400.0f);
  EXPECT_EQ(s->sparkleFallSpeed, -0.2f);
  EXPECT_GE(s->sparkleInterval, 20);
  EXPECT_LE(s->sparkleInterval, 49);
  EXPECT_EQ(s->starSpin, turnsToAngleWrapped(0.2f));
  EXPECT_EQ(s->spinStep, turnsToAngleWrapped(-0.0001f));
  EXPECT_EQ(s->decorationCount, kLampDecorationCount);

  // The decorations per part of the ornament; the garlands show only their even channels.
  int32_t perChannel[kLampChannelCount] = {};
  int32_t decorations = 0;
  const SceneNode* last = nullptr;
  for (const SceneNode* n = s->decorationGroup->firstChild; n; n = n->next) {
    last = n;
    if (!n->next) break;  // the star, prepended first
    ++decorations;
    EXPECT_EQ(n->transformKind, kTransformTranslateAligned);
    const int32_t k = channelOf(n);
    ASSERT_GE(k, 0);
    ++perChannel[k];
    EXPECT_EQ(n->firstChild->shape, s->channelShapes[k][1]);
    EXPECT_EQ(n->firstChild->opacity, 0.7f);
    EXPECT_EQ(n->firstChild->next->opacity, 1.0f);
    EXPECT_EQ(n->firstChild->transformKind, kTransformRotateZ);
    EXPECT_EQ(n->firstChild->next->next, nullptr);
  }
  EXPECT_EQ(decorations, kLampDecorationCount);
  auto sum = [&](int32_t first, int32_t step) {
    int32_t n = 0;
    for (int32_t k = first; k < first + 12; k += step) n += perChannel[k];
    return n;
  };
  EXPECT_EQ(sum(0, 1), 700);
  EXPECT_EQ(sum(12, 1), 560);
  EXPECT_EQ(sum(24, 1), 480);
  EXPECT_EQ(sum(36, 1), 228);
  EXPECT_EQ(sum(37, 2), 0);
  const int32_t garland[6] = {28, 38, 48, 28, 38, 48};  // tiers alternate 42 + 2t mod 6 and 36 + 2t mod 6
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(perChannel[36 + 2 * i], garland[i]) << 36 + 2 * i;
  EXPECT_EQ(perChannel[3], 59);
  EXPECT_EQ(perChannel[4], 58);

  // The crowning star: a star mesh, and before it its glow disc, both in lamp colour 7.
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->y, 426.5f);
  const SceneNode* disc = last->firstChild;
  const SceneNode* star = disc->next;
  EXPECT_EQ(star->shape->geometry, s->lampShapes[7].firstGeometry);
  EXPECT_EQ(disc->shape->geometry, s->lampShapes[7].secondGeometry);
  EXPECT_EQ(star->shape->materials, s->lampColours[7]);
  EXPECT_EQ(star->transformKind, kTransformRotateZ);

  for (int32_t k = 0; k < kLampChannelCount; ++k) {
    EXPECT_EQ(s->currentSteps[k].counter, kLampChannelOff);
    EXPECT_EQ(s->channelShapes[k][0]->geometry, nullptr);
    EXPECT_EQ(s->channelShapes[k][1]->geometry, nullptr);
    EXPECT_EQ(s->channelShapes[k][0]->materials, s->channelShapes[k][1]->materials);
    EXPECT_EQ(s->channelShapes[k][0]->materials->entry(1), fixedMaterial(0));
  }
  EXPECT_EQ(s->lampColours[8]->entry(0), animatedMaterial(context_.get(), 2, 1, 5));
  EXPECT_EQ(s->lampColours[14]->entry(0), animatedMaterial(context_.get(), 2, 0, 2));

  // Sparkles: all idle, linked in index order, their nodes under sparkleGroup.
  int32_t index = 0;
  for (Sparkle* p = s->freeSparkles; p; p = p->next, ++index) {
    EXPECT_EQ(p, &s->sparkles[index]);
    EXPECT_EQ(*p->backLink, p);
  }
  EXPECT_EQ(index, kSparkleCount);
  EXPECT_EQ(s->liveSparkles, nullptr);
  int32_t nodes = 0;
  for (SceneNode* n = s->sparkleGroup->firstChild; n; n = n->next) {
    EXPECT_EQ(n->transformKind, kTransformTranslateAligned);
    EXPECT_EQ(n->shape->geometry, nullptr);
    ++nodes;
  }
  EXPECT_EQ(nodes, kSparkleCount);
}

TEST_F(LampPatternShowTest, LampShapeKinds) {
  struct Case {
    int32_t index;
    uint32_t firstKind;
    float firstSize;  // 0: a mesh
    uint32_t secondKind;
    float secondSize;  // 0: none
  };
  const Case cases[] = {
      {0, kShapeParticleDiscs, 1.8f, 0, 0.0f},
      {1, kShapeTwoColourDiscs, 5.0f, 0, 0.0f},
      {2, kShapeTwoColourDiscs, 12.75f, 0, 0.0f},
      {3, kShapeParticleDiscs, 1.35f, kShapeTwoColourDiscs, 4.5f},
      {4, kShapeParticleDiscs, 1.95f, kShapeTwoColourDiscs, 6.5f},
      {5, kShapeSmoothMesh, 0.0f, kShapeTwoColourDiscs, 5.0f},
      {6, kShapeParticleDiscs, 1.5f, 0, 0.0f},
      {7, kShapeSmoothMesh, 0.0f, kShapeTwoColourDiscs, 25.0f},
      {8, kShapeParticleDiscs, 6.0f, 0, 0.0f},
      {9, kShapeSmoothMesh, 0.0f, 0, 0.0f},
      {10, kShapeSmoothMesh, 0.0f, 0, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.index);
    const LampShape& s = show()->lampShapes[k.index];
    EXPECT_EQ(s.firstFlags, kShapeAdditive | k.firstKind);
    ASSERT_NE(s.firstGeometry, nullptr);
    const auto* first = static_cast<const MeshGeometry*>(s.firstGeometry);
    if (k.firstSize > 0.0f) {
      ASSERT_EQ(first->vertexCount, 1);
      EXPECT_EQ(particlesOf(first)[0].size, k.firstSize);
      EXPECT_EQ(particlesOf(first)[0].materialIndex, 0);
      EXPECT_EQ(particlesOf(first)[0].x, 0.0f);
    } else {
      EXPECT_GT(first->faceCount, 0);
    }
    if (k.secondSize > 0.0f) {
      EXPECT_EQ(s.secondFlags, kShapeAdditive | k.secondKind);
      ASSERT_NE(s.secondGeometry, nullptr);
      EXPECT_EQ(particlesOf(static_cast<const MeshGeometry*>(s.secondGeometry))[0].size, k.secondSize);
    } else {
      EXPECT_EQ(s.secondGeometry, nullptr);
    }
  }
  // The diamond stands a quarter turn round: 14 wide along y, 6.5 along x.
  const auto* diamond = static_cast<const MeshGeometry*>(show()->lampShapes[9].firstGeometry);
  float maxX = 0.0f, maxY = 0.0f;
  for (int32_t i = 0; i < diamond->vertexCount; ++i) {
    maxX = std::max(maxX, std::fabs(diamond->vertices[i].x));
    maxY = std::max(maxY, std::fabs(diamond->vertices[i].y));
  }
  EXPECT_NEAR(maxX, 3.25f, 1e-4f);
  EXPECT_NEAR(maxY, 7.0f, 1e-4f);
}

// A channel's transparency through its timeline, tick by tick (four sub-steps, the last n of
// each tick given), with no cross-fade running.
TEST_F(LampPatternShowTest, TimelinePhases) {
  struct Tick {
    float transparency;
    bool shown;
    int32_t counter;
  };
  struct Case {
    LampStep step;
    std::vector<Tick> ticks;
  };
  const Case cases[] = {
      // 8/4/8/4: fade in (n = 3, 7), lit (11), fade out (15, 19), hidden (23), then the wrap at
      // n = 24 keeps the transparency and the next cycle runs n = 1, 2, 3.
      {{0, 8, 4, 8, 4, 3, 0},
       {{0.625f, true, 4},
        {0.125f, true, 8},
        {0.0f, true, 12},
        {0.375f, true, 16},
        {0.875f, true, 20},
        {0.875f, false, 24},
        {0.625f, true, 4}}},
      // No fade in and no fade out: lit at once, then hidden, and no division by zero.
      {{0, 0, 4, 0, 4, 4, 0}, {{0.0f, true, 4}, {0.0f, false, 8}, {0.0f, true, 4}}},
      // 0/10000/0/0 stays lit and wraps its counter.
      {{9998, 0, 10000, 0, 0, 0, 0}, {{0.0f, true, 2}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.step.fadeIn);
    const int32_t channel = 20;
    show()->currentSteps[channel] = k.step;
    show()->channelShapes[channel][0]->geometry = show()->lampShapes[k.step.shapeIndex].firstGeometry;
    channelMaterial(channel)->transparency = 0.5f;
    int32_t tick = 0;
    for (const Tick& t : k.ticks) {
      step();
      ++tick;
      EXPECT_FLOAT_EQ(channelMaterial(channel)->transparency, t.transparency) << "tick " << tick;
      EXPECT_EQ(show()->channelShapes[channel][0]->geometry != nullptr, t.shown) << "tick " << tick;
      EXPECT_EQ(show()->currentSteps[channel].counter, t.counter) << "tick " << tick;
    }
  }
}

// setMode loads the pattern; the countdown starts channel 47 first and one channel every third
// sub-step; each channel takes over 99 sub-steps after its start, shifted so that all channels run
// as if they had started together.
TEST_F(LampPatternShowTest, CrossFadeTakesChannelsOverOneByOne) {
  lampPatternShowSetMode(show(), 72);  // pattern 12: channels 36-47 lit from 0
  EXPECT_EQ(show()->crossFadeCountdown, kCrossFadeCountdown);
  step();
  EXPECT_EQ(show()->crossFadeCountdown, 140);
  EXPECT_EQ(show()->crossFadeCounters[47], 198);  // started on the third sub-step
  EXPECT_EQ(show()->crossFadeCounters[46], 0);
  step();
  EXPECT_EQ(show()->crossFadeCounters[46], 197);
  step(28);  // 120 sub-steps: channel k has taken over when 243 - 3k <= 120
  for (int32_t k = 40; k < 48; ++k) {
    SCOPED_TRACE(k);
    const bool taken = k >= 41;
    EXPECT_EQ(show()->currentSteps[k].counter, taken ? 120 - 98 : kLampChannelOff);
    EXPECT_EQ(show()->channelShapes[k][0]->geometry, taken ? show()->lampShapes[4].firstGeometry : nullptr);
    EXPECT_EQ(show()->channelShapes[k][1]->geometry, taken ? show()->lampShapes[4].secondGeometry : nullptr);
  }
  step(40);  // 280 sub-steps: every channel has taken over
  EXPECT_EQ(show()->crossFadeCountdown, 0);
  for (int32_t k = 0; k < kLampChannelCount; ++k) {
    SCOPED_TRACE(k);
    const LampStep& pending = show()->pendingSteps[k];
    const LampStep& current = show()->currentSteps[k];
    EXPECT_EQ(current.colour, lampColouring(0, k));
    EXPECT_EQ(current.shapeIndex, pending.shapeIndex);
    if (lampPatternEntry(12, k).counter == 0) {
      EXPECT_EQ(current.counter, 280 - 98);
    }
    if (k < 12) {
      EXPECT_EQ(current.counter, kLampChannelOff);
      EXPECT_EQ(show()->channelShapes[k][0]->geometry, nullptr);
    }
  }
  // A new setMode during a cross-fade restarts the countdown with the new pattern.
  lampPatternShowSetMode(show(), 6);
  step(2);
  lampPatternShowSetMode(show(), 13);
  EXPECT_EQ(show()->crossFadeCountdown, kCrossFadeCountdown);
  EXPECT_EQ(show()->pendingSteps[40].counter, lampPatternEntry(2, 40).counter);
}

// A lit channel fading over to a new colouring: 0.995 down to 0.505, the take-over at 0 (the
// channel is briefly invisible), then up again in steps of 0.01.
TEST_F(LampPatternShowTest, CrossFadeFactorOfOneChannel) {
  lampPatternShowSetMode(show(), 72);
  step(100);
  const int32_t k = 42;  // lit, 0/10000/0/0
  EXPECT_EQ(channelMaterial(k)->transparency, 0.0f);
  lampPatternShowSetMode(show(), 73);  // colouring 1
  struct Tick {
    int32_t tick;
    int32_t counter;
    float transparency;
    int32_t colour;
  };
  const Tick ticks[] = {
      {5, 200 - 3, 1.0f - (1.0f - 3.0f / 200.0f), 7},  // started on sub-step 18, the second of tick 5
      {29, 101, 0.495f, 7},
      {30, 97, 0.97f, 0},  // taken over at 100, then 99, 98, 97
      {54, 1, 0.01f, 0},
      {55, 0, 0.0f, 0},
  };
  int32_t done = 0;
  for (const Tick& t : ticks) {
    step(t.tick - done);
    done = t.tick;
    SCOPED_TRACE(t.tick);
    EXPECT_EQ(show()->crossFadeCounters[k], t.counter);
    EXPECT_NEAR(channelMaterial(k)->transparency, t.transparency, 1e-6f);
    EXPECT_EQ(show()->currentSteps[k].colour, t.colour);
  }
  const Material* colour = show()->lampColours[0]->entry(0);
  EXPECT_EQ(channelMaterial(k)->r, colour->r);
  EXPECT_EQ(channelMaterial(k)->g, colour->g);
  EXPECT_EQ(channelMaterial(k)->b, colour->b);
  EXPECT_NE(channelMaterial(k), colour);  // a private copy
}

TEST_F(LampPatternShowTest, SetModeChoosesPatternAndColouring) {
  for (int32_t mode : {90, 95, 1000, INT_MAX}) {  // no pattern of the table
    const std::vector<std::max_align_t> before = block_.words;
    lampPatternShowSetMode(show(), mode);
    EXPECT_EQ(std::memcmp(before.data(), block_.words.data(), sizeof(LampPatternShow)), 0) << mode;
  }
  // Modes 6 to 11 share pattern 1 and differ in colouring; random starts differ at every call.
  std::vector<int32_t> starts[2];
  for (int32_t mode = 6; mode < 12; ++mode) {
    lampPatternShowSetMode(show(), mode);
    for (int32_t k = 0; k < kLampChannelCount; ++k) {
      const LampStep& p = show()->pendingSteps[k];
      const LampStep& e = lampPatternEntry(1, k);
      EXPECT_EQ(p.colour, lampColouring(mode % 6, k));
      EXPECT_EQ(std::memcmp(&p.fadeIn, &e.fadeIn, 5 * sizeof(int32_t)), 0);
      if (e.counter == kLampRandomStart) {
        EXPECT_GE(p.counter, 0);
        EXPECT_LT(p.counter, 420);
        if (mode < 8) starts[mode - 6].push_back(p.counter);
      } else {
        EXPECT_EQ(p.counter, kLampChannelOff);
      }
    }
  }
  EXPECT_EQ(starts[0].size(), 24u);
  EXPECT_NE(starts[0], starts[1]);
}

TEST_F(LampPatternShowTest, RiseAndFirstSparkles) {
  int32_t tick = 0;
  while (show()->rise < -100.0f) {
    EXPECT_EQ(show()->liveSparkles, nullptr);
    step();
    ++tick;
  }
  EXPECT_EQ(tick, 161);  // sub-step 642
  const int32_t wait = show()->sparkleInterval / 4 + 1;
  step(wait);
  tick += wait;
  EXPECT_NE(show()->liveSparkles, nullptr);
  while (show()->rise < 0.0f) {
    step();
    ++tick;
  }
  EXPECT_EQ(tick, 415);  // sub-step 1660, then it stays
  const float top = show()->rise;
  EXPECT_EQ(top, 0.0168626308f);
  step(10);
  EXPECT_EQ(show()->rise, top);
  lampPatternShowPrepareFrame(show());
  EXPECT_EQ(show()->riseGroup->y, 0.0f);
}

TEST_F(LampPatternShowTest, SparklesFallLandShrinkAndReturn) {
  launchEverySubStep();
  step();
  stopLaunches();
  ASSERT_EQ(liveSparkles(), 4);
  EXPECT_EQ(show()->liveSparkles, &show()->sparkles[3]);
  EXPECT_EQ(show()->freeSparkles, &show()->sparkles[4]);
  const float fall = show()->sparkleFallSpeed;
  EXPECT_EQ(show()->sparkles[3].y, 700.0f + fall);
  EXPECT_EQ(show()->sparkles[0].y, 700.0f + fall + fall + fall + fall);
  for (int32_t i = 0; i < 4; ++i) {
    const Sparkle& s = show()->sparkles[i];
    EXPECT_EQ(*s.backLink, &s);
    EXPECT_GE(s.x, -450.0f);
    EXPECT_LE(s.x, 450.0f);
    EXPECT_LE(std::fabs(s.velocityX), 0.1f);
    const bool glow = s.shape.geometry == show()->lampShapes[1].firstGeometry;
    EXPECT_EQ(s.shape.geometry, show()->lampShapes[glow ? 1 : 6].firstGeometry);
    EXPECT_EQ(s.opacity, glow ? 0.2f : 0.4f);
    EXPECT_EQ(s.shape.materials->entry(0), animatedMaterial(context_.get(), 2, 2, 0));
  }

  // Sparkle 0 lands and shrinks below 0.05 within the tick; sparkle 1 drifts at the clamp.
  Sparkle& lands = show()->sparkles[0];
  lands.y = 0.1f;
  lands.velocityY = -0.2f;
  lands.scale = 0.0502f;
  const float x = lands.x;
  Sparkle& drifts = show()->sparkles[1];
  drifts.accelerationX = 0.05f;
  drifts.accelerationZ = -0.05f;
  Sparkle& restarts = show()->sparkles[2];
  restarts.driftCount = 200;
  step();
  EXPECT_EQ(lands.node.opacity, 0.0f);
  EXPECT_EQ(lands.y, 0.0f);
  EXPECT_EQ(lands.x, x);
  EXPECT_LT(lands.shrinkStep, 0.0f);
  EXPECT_EQ(show()->freeSparkles, &lands);
  EXPECT_EQ(lands.next, &show()->sparkles[4]);
  EXPECT_EQ(show()->sparkles[4].backLink, &lands.next);
  EXPECT_EQ(liveSparkles(), 3);
  EXPECT_EQ(drifts.velocityX, 0.1f);
  EXPECT_EQ(drifts.velocityZ, -0.1f);
  EXPECT_EQ(restarts.driftCount, 3);  // restarted after 200 with new accelerations
  EXPECT_LE(std::fabs(restarts.accelerationX), 0.01f);

  lampPatternShowPrepareFrame(show());
  EXPECT_EQ(drifts.node.x, drifts.x);
  EXPECT_EQ(drifts.node.y, drifts.y);
  EXPECT_EQ(drifts.node.scale, drifts.scale);
  EXPECT_EQ(drifts.node.opacity, drifts.opacity);
}

TEST_F(LampPatternShowTest, SparkleLaunchTiming) {
  // An interval rerolled below the running count still launches on the next sub-step.
  show()->rise = 0.0f;
  show()->sparkleLaunchCount = 30;
  show()->sparkleInterval = 20;
  step();
  EXPECT_EQ(liveSparkles(), 1);
  EXPECT_EQ(show()->sparkleLaunchCount, 3);
  // The reroll every 3000 sub-steps: a new interval and fall speed.
  show()->sparkleRerollCount = 2999;
  step();
  EXPECT_EQ(show()->sparkleRerollCount, 3);
  EXPECT_GE(show()->sparkleInterval, 20);
  EXPECT_LE(show()->sparkleInterval, 49);
  EXPECT_EQ(show()->sparkleFallSpeed, static_cast<float>(show()->sparkleInterval - 50) * 0.002f - 0.2f);
  // With every sparkle in the air, due launches are skipped.
  launchEverySubStep();
  step(140);
  EXPECT_EQ(liveSparkles(), kSparkleCount);
  EXPECT_EQ(show()->freeSparkles, nullptr);
}

TEST_F(LampPatternShowTest, PrepareFramePulsesAndSpinsStars) {
  lampPatternShowSetMode(show(), 24);  // pattern 4: channels 0, 2, 6 and 8 are small stars
  step(100);
  ASSERT_NE(show()->channelShapes[0][0]->geometry, nullptr);  // lit
  ASSERT_EQ(show()->channelShapes[6][0]->geometry, nullptr);  // hidden: no star now
  context_->levels.entries[kLampShowLevel] = 0.5f;
  lampPatternShowPrepareFrame(show());
  EXPECT_EQ(show()->riseGroup->y, show()->rise);
  int32_t stars = 0;
  for (SceneNode* n = show()->decorationGroup->firstChild; n; n = n->next) {
    const SceneNode* lamp = n->firstChild->next;
    const bool star = n->next == nullptr || channelOf(n) == 0 || channelOf(n) == 2;
    stars += star ? 1 : 0;
    EXPECT_FLOAT_EQ(n->scale, star ? 0.75f : 0.85f);
    EXPECT_EQ(lamp->angleZ, star ? show()->starSpin : 0u);
  }
  EXPECT_EQ(stars, 1 + 59 + 59);
}

// Per viewpoint: the tilt, the turn of the ornament, the camera and one render.
TEST_F(LampPatternShowTest, Viewpoints) {
  step(3);
  const BinaryAngle spin = show()->spin;
  const BinaryAngle half = show()->halfSpin;
  struct Case {
    int32_t variant;
    float tilt;
    BinaryAngle turn;
    float camera[3];
    float distance;
  };
  const Case cases[] = {
      {0, 0.0f, 0u - spin, {0, 200, -600}, 60},     {1, 0.07f, half, {0, 230, -450}, 50},
      {2, 0.0f, 0u - spin, {0, 250, -10000}, 1300}, {3, 0.25f, 0u - spin, {0, 0, 0}, 10},
      {4, -0.11f, 0u - spin, {0, 100, -1000}, 100}, {7, 0.0f, 0u - spin, {0, 200, -600}, 60},
  };
  lampPatternShowPrepareFrame(show());
  for (const Case& k : cases) {
    SCOPED_TRACE(k.variant);
    beginRenderFrame();
    gLampEmissions.clear();
    test::engineDraw(lampPatternShowClass(), show(), k.variant, 0.6f);
    EXPECT_EQ(show()->tiltGroup->angleX, turnsToAngleWrapped(k.tilt));
    EXPECT_EQ(show()->decorationGroup->angleY, k.turn);
    EXPECT_EQ(show()->sparkleGroup->angleY, k.turn);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(show()->view->camera[i], k.camera[i]);
    EXPECT_EQ(show()->view->projectionDistance, k.distance);
    EXPECT_EQ(show()->view->fade, 0.6f);
    int32_t layers = 0;
    for (RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) ++layers;
    EXPECT_EQ(layers, 1);
    // Every channel is off until the first setMode: only the crowning star can show.
    const SceneNode* top = show()->decorationGroup->firstChild;
    while (top->next) top = top->next;
    for (const LampEmission& e : gLampEmissions)
      EXPECT_TRUE(e.shape == top->firstChild->shape || e.shape == top->firstChild->next->shape);
    if (k.variant == 0) {
      EXPECT_EQ(gLampEmissions.size(), 2u);
    }
  }
}

// Viewpoint 1 turns at half speed the other way. Its angle is stepped on its own every tick, so
// it moves by the same small step when the spin wraps past half a turn; half of the spin read as a
// signed value would jump by half a turn there.
TEST_F(LampPatternShowTest, HalfSpeedViewpointNeverJumps) {
  const int32_t spinStep = static_cast<int32_t>(show()->spinStep);
  const int32_t halfStep = static_cast<int32_t>(show()->halfSpinStep);
  EXPECT_LT(spinStep, 0);
  EXPECT_EQ(halfStep, static_cast<int32_t>(0.5f * static_cast<float>(spinStep)));
  show()->spin = 0x80000000u + 2u * static_cast<uint32_t>(-spinStep) + 5u;  // wraps on the third tick
  BinaryAngle previous = show()->halfSpin;
  int32_t naivePrevious = static_cast<int32_t>(0.5 * static_cast<int32_t>(show()->spin));
  bool naiveJumped = false;
  for (int32_t tick = 0; tick < 6; ++tick) {
    step();
    beginRenderFrame();
    lampPatternShowDraw(show(), 1, 1.0f, 1.0f);
    const BinaryAngle angle = show()->decorationGroup->angleY;
    EXPECT_EQ(static_cast<int32_t>(angle - previous), halfStep) << tick;
    previous = angle;
    const int32_t naive = static_cast<int32_t>(0.5 * static_cast<int32_t>(show()->spin));
    naiveJumped |= static_cast<uint32_t>(naive - naivePrevious) > 0x40000000u &&
                   static_cast<uint32_t>(naive - naivePrevious) < 0xC0000000u;
    naivePrevious = naive;
  }
  EXPECT_TRUE(naiveJumped);
}

// The garland lamps take the channel their formula gives: decorationCount before the lamp is
// added, even at the first garland lamp, so within a tier they alternate between 42 + 2t mod 6
// and 36 + 2t mod 6. The odd garland channels of patterns 13 and 14 run but show on no lamp.
TEST_F(LampPatternShowTest, GarlandChannelsFollowTheirFormula) {
  std::vector<int32_t> expected;
  for (int32_t t = 0; t < 6; ++t) {
    const int32_t n = 4 * (static_cast<int32_t>(2.5f * static_cast<float>(t + 1)) + 1);
    for (int32_t i = 0; i < n; ++i) expected.push_back((2 * t) % 6 + (i % 2 == 0 ? 42 : 36));
  }
  ASSERT_EQ(expected.size(), 228u);
  std::vector<int32_t> garlands;  // the newest decorations come first in the list
  for (SceneNode* n = show()->decorationGroup->firstChild; garlands.size() < expected.size(); n = n->next)
    garlands.insert(garlands.begin(), channelOf(n));
  EXPECT_EQ(garlands, expected);

  lampPatternShowSetMode(show(), 78);  // pattern 13: channels 37, 39, ... blink
  step(100);
  EXPECT_NE(show()->currentSteps[37].counter, kLampChannelOff);
  for (SceneNode* n = show()->decorationGroup->firstChild; n->next; n = n->next) {
    const int32_t k = channelOf(n);
    EXPECT_TRUE(k < 36 || k % 2 == 0) << k;
  }
}

// The first cone lamp from the shared generator: after create's sparkle-interval draw, u, then
// the spread, then the direction.
TEST(LampPatternShowDrawOrderTest, FirstConeLampFollowsTheDraws) {
  auto context = std::make_unique<EngineContext>();
  initMathTables(11);
  ShowBlock block;
  ASSERT_TRUE(lampPatternShowCreate(block.show(), context.get(), nullptr, 0));
  initMathTables(11);
  EXPECT_EQ(block.show()->sparkleInterval, static_cast<int32_t>(randomRange(0.0f, 1.0f) * 30.0f + 20.0f));
  const float u = randomRange(0.0f, 1.0f);
  const float y = 385.0f * (u * u) + 15.0f;
  const float radius = (385.0f - y) * (randomRange(0.0f, 4.0f) + 85.0f) / 385.0f;
  float sA, cA;
  sinCos(randomAngle(), &sA, &cA);
  const SceneNode* first = block.show()->decorationGroup->firstChild;
  while (first->next->next) first = first->next;  // the last node is the star
  EXPECT_EQ(first->x, -radius * sA);
  EXPECT_EQ(first->y, y);
  EXPECT_EQ(first->z, radius * cA);
  EXPECT_EQ(first->firstChild->next->shape, block.show()->channelShapes[0][0]);
  lampPatternShowDestroy(block.show());
}

}  // namespace
}  // namespace mb
