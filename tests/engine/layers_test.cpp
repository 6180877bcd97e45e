// The display layers through the real tick: requests, promotion, the fade state machine, the
// setMode values the classes receive and the users counts.
#include "engine/layers.h"

#include <cstdint>
#include <random>

#include "engine/tick.h"
#include "tests/engine/engine_fixture.h"

namespace mb::test {
namespace {

using S = LayerState;

struct Frame {
  S state;
  float level;
};

class LayerTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(init());
    engineResize(ctx(), ctx()->simTime - 0.0125f, 64, 48);
    // The background and song information that the settings start are left out: these tests
    // drive layers 0, 1, 4 and 5 themselves.
    layer(kBackgroundLayer).request.entry = nullptr;
    layer(kSongInfoLayer).request.entry = nullptr;
    tick();  // the start-up requests (edition visual, help, overlay) are promoted
    callLog().clear();
  }
  Frame frame(int32_t i) { return {layer(i).state, layer(i).level}; }
};

void expectFrames(const std::vector<Frame>& got, const std::vector<Frame>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].state, want[i].state) << "tick " << i + 1;
    EXPECT_FLOAT_EQ(got[i].level, want[i].level) << "tick " << i + 1;
  }
}

// Delay 2, fade-in 4, then a hand-over to the partner: hold 3, fade-out 4, idle.
TEST_F(LayerTest, RunsDelayFadeInHoldFadeOutWithTheModesInOrder) {
  queueLayerRequest(&layer(1), {entry(2), 1, 2, 4, 3, 4, 10, 11, 12, 13});
  std::vector<Frame> incoming;
  for (int t = 0; t < 7; ++t) {
    tick();
    incoming.push_back(frame(1));
  }
  expectFrames(incoming, {{S::Waiting, 0},
                          {S::Waiting, 0},
                          {S::FadingIn, 0},
                          {S::FadingIn, 0.25f},
                          {S::FadingIn, 0.5f},
                          {S::FadingIn, 0.75f},
                          {S::Shown, 1}});
  EXPECT_EQ(entry(2)->users, 1);

  queueLayerRequest(&layer(1), {entry(3), 0, 0, 4, 0, 4, -1, -1, -1, -1});
  std::vector<Frame> outgoing;
  for (int t = 0; t < 9; ++t) {
    tick();
    outgoing.push_back(frame(0));
  }
  expectFrames(outgoing, {{S::Shown, 1},
                          {S::Holding, 1},
                          {S::Holding, 1},
                          {S::Holding, 1},
                          {S::FadingOut, 1},
                          {S::FadingOut, 0.75f},
                          {S::FadingOut, 0.5f},
                          {S::FadingOut, 0.25f},
                          {S::Idle, 0}});
  EXPECT_EQ(layer(0).entry, nullptr);
  EXPECT_EQ(entry(2)->users, 0);
  EXPECT_EQ(entry(3)->users, 1);

  const std::vector<Call> modes = callsOf(2, Op::SetMode);
  ASSERT_EQ(modes.size(), 4u);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(modes[k].value, 10 + k);
}

// Within one tick the state machines send their modes before the classes step.
TEST_F(LayerTest, SendsModesBeforeTheStepOfTheSameTick) {
  queueLayerRequest(&layer(1), {entry(2), 0, 0, 3, 0, 3, 7, -1, -1, -1});
  tick();
  EXPECT_EQ(callsOf(2), (std::vector<Call>{{2, Op::SetMode, 7, 0, 0}, {2, Op::Step, 0, 0, 0}}));
}

TEST_F(LayerTest, ZeroTimingsShowAtLevelOneInThePromotionTick) {
  queueLayerRequest(&layer(9), {entry(19), 0, 0, 0, 0, 0, 0, 1, -1, 2});
  tick();
  EXPECT_EQ(layer(9).state, S::Shown);
  EXPECT_EQ(layer(9).level, 1.0f);
  EXPECT_EQ(callsOf(19, Op::SetMode), (std::vector<Call>{{19, Op::SetMode, 0, 0, 0}, {19, Op::SetMode, 1, 0, 0}}));

  // A fade-out of 0 ticks turns the layer idle in the tick it leaves Holding.
  layer(9).state = S::FadeOutRequested;
  tick();
  EXPECT_EQ(layer(9).state, S::Idle);
  EXPECT_EQ(entry(19)->users, 0);
  EXPECT_EQ(callsOf(19, Op::SetMode).back().value, 2);
}

TEST_F(LayerTest, StartupRequestsOfHelpAndOverlayStayShown) {
  for (int32_t i : {kHelpLayer, kSettingsOsdLayer}) {
    EXPECT_EQ(layer(i).state, S::Shown);
    EXPECT_EQ(layer(i).level, 1.0f);
  }
  tick();
  EXPECT_EQ(callsOf(16, Op::Step).size(), 1u);
  EXPECT_EQ(callsOf(17, Op::Step).size(), 1u);
  EXPECT_TRUE(callsOf(16, Op::SetMode).empty());  // their records carry -1: no call
}

TEST_F(LayerTest, BusyPartnerDelaysPromotionUntilItIsIdle) {
  queueLayerRequest(&layer(1), {entry(0), 0, 0, 0, 0, 0, -1, -1, -1, -1});
  tick();
  queueLayerRequest(&layer(1), {entry(1), 0, 0, 0, 0, 5, -1, -1, -1, -1});
  tick();  // entry 0 moves to layer 0 and fades out from there
  ASSERT_EQ(layer(0).entry, entry(0));
  queueLayerRequest(&layer(1), {entry(2), 0, 0, 0, 0, 5, -1, -1, -1, -1});
  int ticks = 0;
  while (layer(0).state != S::Idle) {
    tick();
    ++ticks;
    ASSERT_LT(ticks, 20);
    EXPECT_EQ(layer(1).entry, entry(1)) << "promoted while the partner was busy";
  }
  EXPECT_EQ(layer(1).request.entry, entry(2));
  tick();
  EXPECT_EQ(layer(1).entry, entry(2));
  EXPECT_EQ(layer(0).entry, entry(1));
  EXPECT_EQ(layer(1).request.entry, nullptr);
}

TEST_F(LayerTest, ContentHandedOverMidFadeInFinishesThenFadesOutFromOne) {
  queueLayerRequest(&layer(1), {entry(4), 2, 0, 4, 0, 8, -1, -1, -1, -1});
  tick(3);
  ASSERT_EQ(layer(1).state, S::FadingIn);
  ASSERT_FLOAT_EQ(layer(1).level, 0.5f);
  queueLayerRequest(&layer(1), {entry(5), 0, 0, 4, 0, 8, -1, -1, -1, -1});
  std::vector<Frame> outgoing;
  for (int t = 0; t < 12; ++t) {
    tick();
    outgoing.push_back(frame(0));
  }
  // The counting step of the hand-over tick runs before the move; the copy then finishes its
  // fade-in on the partner and fades out over the full eight ticks.
  expectFrames(outgoing, {{S::FadingIn, 0.75f},
                          {S::Shown, 1},
                          {S::FadingOut, 1},
                          {S::FadingOut, 0.875f},
                          {S::FadingOut, 0.75f},
                          {S::FadingOut, 0.625f},
                          {S::FadingOut, 0.5f},
                          {S::FadingOut, 0.375f},
                          {S::FadingOut, 0.25f},
                          {S::FadingOut, 0.125f},
                          {S::Idle, 0.0f},
                          {S::Idle, 0.0f}});
  EXPECT_EQ(entry(4)->users, 0);
  EXPECT_EQ(entry(5)->users, 1);
}

TEST_F(LayerTest, FadeOutFromHalfLevelTakesHalfTheTicks) {
  queueLayerRequest(&layer(5), {entry(7), 0, 0, 4, 0, 120, -1, -1, -1, -1});
  tick();
  ctx()->songInfoStamp = ctx()->simTime - 26.0f;  // due in the next tick
  tick();
  ASSERT_EQ(layer(5).state, S::FadeOutRequested);
  tick();  // one more step of the fade-in: 0.5, then Holding (hold 0) and FadingOut
  ASSERT_EQ(layer(5).state, S::FadingOut);
  ASSERT_FLOAT_EQ(layer(5).level, 0.5f);
  EXPECT_EQ(layer(5).countdown, 60);
  int ticks = 0;
  while (layer(5).state != S::Idle) {
    tick();
    ++ticks;
    ASSERT_LT(ticks, 200);
  }
  EXPECT_EQ(ticks, 60);
}

TEST_F(LayerTest, RenderDrawsEachShowingLayerWithItsVariantAndLevel) {
  while (layer(3).state != S::Shown) tick();                                // the start-up edition visual
  queueLayerRequest(&layer(3), {entry(6), 2, 0, 4, 0, 4, -1, -1, -1, -1});  // viewpoint cross-fade with itself
  tick(2);
  callLog().clear();
  engineRender(ctx(), ctx()->simTime - 0.0125f);
  std::vector<Call> draws;
  for (const Call& c : callLog())
    if (c.op == Op::Draw) draws.push_back(c);
  // Layer 2 (old viewpoint), layer 3 (new viewpoint fading in), help, overlay: in layer order.
  EXPECT_EQ(draws, (std::vector<Call>{{6, Op::Draw, 0, 1.0f, 0},
                                      {6, Op::Draw, 2, 0.25f, 0},
                                      {17, Op::Draw, 0, 1.0f, 0},
                                      {16, Op::Draw, 0, 1.0f, 0}}));
  for (const Call& c : draws) EXPECT_EQ(c.scale, 1.0f);
  EXPECT_EQ(callsOf(6, Op::Prepare).size(), 1u);  // one instance prepares once
  EXPECT_EQ(entry(6)->users, 2);
}

TEST_F(LayerTest, QueueIgnoresTheCurrentContentAndReplacesAPendingRequest) {
  queueLayerRequest(&layer(1), {entry(1), 0, 0, 0, 0, 0, -1, -1, -1, -1});
  tick();
  queueLayerRequest(&layer(1), {entry(1), 0, 9, 9, 9, 9, 1, 1, 1, 1});
  EXPECT_EQ(layer(1).request.entry, nullptr);
  queueLayerRequest(&layer(1), {entry(2), 0, 0, 0, 0, 0, -1, -1, -1, -1});
  queueLayerRequest(&layer(1), {entry(3), 1, 0, 0, 0, 0, -1, -1, -1, -1});
  EXPECT_EQ(layer(1).request.entry, entry(3));
  queueLayerRequest(&layer(1), {entry(1), 1, 0, 0, 0, 0, -1, -1, -1, -1});  // other variant
  EXPECT_EQ(layer(1).request.entry, entry(1));
}

TEST_F(LayerTest, SendLayerModeTargetsThePendingEntryFirst) {
  queueLayerRequest(&layer(1), {entry(1), 0, 0, 0, 0, 0, -1, -1, -1, -1});
  tick();
  queueLayerRequest(&layer(1), {entry(2), 0, 0, 0, 0, 0, -1, -1, -1, -1});
  callLog().clear();
  sendLayerMode(&layer(1), 5);
  sendLayerMode(&layer(8), 5);  // nothing there
  EXPECT_EQ(callLog(), (std::vector<Call>{{2, Op::SetMode, 5, 0, 0}}));
}

// After any sequence of requests the engine can make, an entry's users count is the number of
// layers drawing it.
TEST_F(LayerTest, UsersCountMatchesTheLayersShowingEachEntry) {
  std::mt19937 random(20261226);
  auto pick = [&](uint32_t n) { return static_cast<int32_t>(random() % n); };
  const int32_t partnered[] = {kBackgroundLayer, kEditionLayer, kSongInfoLayer};
  const int32_t single[] = {kHelpLayer, kSettingsOsdLayer, kLogoLayer};
  for (int round = 0; round < 3000; ++round) {
    const int32_t action = pick(5);
    if (action <= 2) {
      const LayerRequest request{
          entry(pick(6) + (pick(2) ? 0 : 6)), pick(3), pick(4), pick(4), pick(3), pick(4), pick(3) - 1, -1, -1, -1};
      if (action == 0) {
        queueLayerRequest(&layer(partnered[pick(3)]), request);
      } else if (DisplayLayer& l = layer(single[pick(3)]); l.state == S::Idle) {
        queueLayerRequest(&l, request);
      }
    } else if (action == 3) {
      // The logo and song-information timers send shown content out.
      DisplayLayer& l = layer(pick(2) ? kLogoLayer : kSongInfoLayer);
      if (l.state == S::FadingIn || l.state == S::Shown) l.state = S::FadeOutRequested;
    }
    tick(pick(3));
    for (int32_t c = 0; c < kClassCount; ++c) {
      int32_t showing = 0;
      for (const DisplayLayer& l : ctx()->layers)
        if (l.entry == entry(c) && layerIsDrawn(l.state)) ++showing;
      ASSERT_EQ(entry(c)->users, showing) << "class " << c << " after round " << round;
    }
  }
}

}  // namespace
}  // namespace mb::test
