// The advance and the timers of the tick: fixed 0.025 s ticks, at most 200 per call, the
// stamp timers and the gated chain of change-policy timers.
#include "engine/tick.h"

#include <vector>

#include "engine/keys.h"
#include "tests/engine/engine_fixture.h"

namespace mb::test {
namespace {

class TickTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(init(false, 0.5f));
  }
  int32_t ticksOfIdle(float now) {
    const int32_t before = ctx()->tickCount;
    engineIdle(ctx(), now);
    return ctx()->tickCount - before;
  }
};

TEST_F(TickTest, NoTickWhenNowEqualsTheSimulationTime) {
  EXPECT_EQ(ctx()->simTime, 0.525f);
  EXPECT_EQ(ticksOfIdle(ctx()->simTime), 0);
  EXPECT_EQ(ticksOfIdle(0.5f), 0);
  EXPECT_EQ(ticksOfIdle(ctx()->simTime + 0.001f), 1);
}

TEST_F(TickTest, TicksAreExactlyOneTickLength) {
  EXPECT_EQ(ctx()->tickLength, 0.025f);
  for (int i = 0; i < 50; ++i) {
    const float before = ctx()->simTime;
    tick();
    EXPECT_EQ(ctx()->simTime, before + 0.025f);
  }
}

TEST_F(TickTest, AtMost200TicksPerCallAndTheRestLater) {
  const float now = ctx()->simTime + 10.0f;
  EXPECT_EQ(ticksOfIdle(now), 200);
  EXPECT_NEAR(now - ctx()->simTime, 5.0f, 0.001f);
  EXPECT_EQ(ticksOfIdle(now), 200);
  EXPECT_LE(ticksOfIdle(now), 1);
  EXPECT_GE(ctx()->simTime, now);
  EXPECT_LT(ctx()->simTime - ctx()->tickLength, now);
  EXPECT_EQ(ticksOfIdle(now), 0);
}

TEST_F(TickTest, EveryAdvancingEntryPointAdvances) {
  struct Case {
    const char* name;
    void (*call)(EngineContext*, float);
  };
  const Case cases[] = {
      {"idle", [](EngineContext* c, float now) { engineIdle(c, now); }},
      {"resize", [](EngineContext* c, float now) { engineResize(c, now, 64, 48); }},
      {"key", [](EngineContext* c, float now) { engineKey(c, now, 'q'); }},
      {"command", [](EngineContext* c, float now) { engineCommand(c, now, 99, nullptr); }},
      {"render", [](EngineContext* c, float now) { engineRender(c, now); }},
  };
  tick();  // so that render does not return at once
  for (const Case& c : cases) {
    const int32_t before = ctx()->tickCount;
    c.call(ctx(), ctx()->simTime + 0.0875f);  // three and a half ticks ahead
    EXPECT_EQ(ctx()->tickCount, before + 4) << c.name;
  }
}

TEST_F(TickTest, RenderComposesOnlyWhenATickRanSinceTheLastFrame) {
  engineResize(ctx(), 0.5f, 64, 48);
  auto prepares = [] { return callsOf(17, Op::Prepare).size(); };
  engineRender(ctx(), 0.5f);  // right after init: both counters are 0
  EXPECT_EQ(prepares(), 0u);
  EXPECT_EQ(ctx()->tickCount, 0);

  tick();
  engineRender(ctx(), ctx()->simTime - 0.0125f);
  EXPECT_EQ(prepares(), 1u);
  EXPECT_EQ(callsOf(17, Op::Draw).size(), 1u);
  EXPECT_EQ(ctx()->renderedTick, ctx()->tickCount);

  // No tick since the frame: returns before advancing, however late it is.
  engineRender(ctx(), ctx()->simTime + 1.0f);
  EXPECT_EQ(prepares(), 1u);
  EXPECT_EQ(ctx()->tickCount, 1);

  tick();
  engineRender(ctx(), ctx()->simTime + 0.0875f);  // advances four more ticks, then one frame
  EXPECT_EQ(prepares(), 2u);
  EXPECT_EQ(ctx()->tickCount, 6);
  EXPECT_EQ(ctx()->renderedTick, 6);
}

// A stamp made due half a tick after the next tick's time fires in the second tick.
struct StampTimer {
  const char* name;
  float EngineContext::*stamp;
  float period;
};

TEST_F(TickTest, StampTimersFireOnceTheirPeriodHasPassed) {
  const StampTimer timers[] = {
      {"logo", &EngineContext::logoStamp, 5.0f},    {"song", &EngineContext::songInfoStamp, 25.0f},
      {"digits", &EngineContext::inputStamp, 5.0f}, {"highlight", &EngineContext::highlightStamp, 5.5f},
      {"overlay", &EngineContext::osdStamp, 15.0f}, {"help", &EngineContext::helpStamp, 15.0f},
  };
  for (const StampTimer& t : timers) {
    ctx()->*t.stamp = ctx()->simTime - t.period + 0.0125f;
    const float armed = ctx()->*t.stamp;
    tick();
    EXPECT_EQ(ctx()->*t.stamp, armed) << t.name << " fired early";
    tick();
    EXPECT_NE(ctx()->*t.stamp, armed) << t.name << " did not fire";
  }
}

TEST_F(TickTest, LogoAndSongTimersSendShownContentOut) {
  queueLayerRequest(&layer(9), {entry(19), 0, 0, 0, 0, 239, 0, -1, -1, 2});
  queueLayerRequest(&layer(5), {entry(7), 0, 0, 0, 0, 119, 0, -1, 1, 2});
  tick();
  ctx()->logoStamp = ctx()->simTime - 6.0f;
  ctx()->songInfoStamp = ctx()->simTime - 26.0f;
  tick();
  EXPECT_EQ(layer(9).state, LayerState::FadeOutRequested);
  EXPECT_EQ(layer(5).state, LayerState::FadeOutRequested);
  EXPECT_EQ(ctx()->logoStamp, 0.0f);
  EXPECT_EQ(ctx()->songInfoStamp, 0.0f);
}

TEST_F(TickTest, AlwaysShowHoldsTheSongTimerUntilCleared) {
  queueLayerRequest(&layer(5), {entry(7), 0, 0, 0, 0, 119, 0, -1, 1, 2});
  ctx()->editionSlot->alwaysShowInfo = 1;
  tick();
  ctx()->songInfoStamp = ctx()->simTime - 26.0f;
  tick(10);
  EXPECT_EQ(layer(5).state, LayerState::Shown);
  EXPECT_NE(ctx()->songInfoStamp, 0.0f);
  ctx()->editionSlot->alwaysShowInfo = 0;
  tick();
  EXPECT_EQ(layer(5).state, LayerState::FadeOutRequested);
}

TEST_F(TickTest, OverlayAndHelpTimersSendTheirModes) {
  tick();  // help and overlay are shown
  callLog().clear();
  ctx()->osdText.inputTarget = 2;
  ctx()->osdText.highlight = 1;
  ctx()->inputStamp = ctx()->simTime - 6.0f;
  ctx()->osdStamp = ctx()->simTime - 16.0f;
  ctx()->helpStamp = ctx()->simTime - 16.0f;
  const float tickTime = ctx()->simTime;
  tick();
  // The digit-entry timer ends the entry (mode 4, which re-arms the highlight), then the
  // overlay hides (mode 2); the help panel closes (mode 1).
  EXPECT_EQ(callsOf(16, Op::SetMode), (std::vector<Call>{{16, Op::SetMode, 4, 0, 0}, {16, Op::SetMode, 2, 0, 0}}));
  EXPECT_EQ(callsOf(17, Op::SetMode), (std::vector<Call>{{17, Op::SetMode, 1, 0, 0}}));
  EXPECT_EQ(ctx()->osdText.inputTarget, 0);
  EXPECT_EQ(ctx()->inputStamp, 0.0f);
  EXPECT_EQ(ctx()->highlightStamp, tickTime);
  EXPECT_EQ(ctx()->osdStamp, 0.0f);
  EXPECT_EQ(ctx()->helpStamp, 0.0f);
  EXPECT_EQ(ctx()->osdText.highlight, 1);

  callLog().clear();
  ctx()->highlightStamp = ctx()->simTime - 6.0f;
  tick();
  EXPECT_EQ(callsOf(16, Op::SetMode), (std::vector<Call>{{16, Op::SetMode, 5, 0, 0}}));
  EXPECT_EQ(ctx()->osdText.highlight, kNoHighlight);
  EXPECT_EQ(ctx()->highlightStamp, 0.0f);
}

// Once the simulation time has reached 2048 s it moves back 1024 s with the start time and every
// armed stamp; disarmed stamps stay 0, and one that lands on 0 stays armed (it is due anyway).
TEST_F(TickTest, TheClockMovesBackWithItsStampsOnceItReaches2048Seconds) {
  EngineContext* c = ctx();
  c->simTime = 2047.975f;
  EXPECT_EQ(engineRebaseClock(c), 0.0f);
  EXPECT_EQ(c->simTime, 2047.975f);

  c->simTime = 2048.0f;
  c->startTime = 0.5f;
  c->osdStamp = 2040.25f;
  c->inputStamp = 0.0f;
  c->highlightStamp = 1024.0f;
  c->songInfoStamp = 2047.0f;
  c->helpStamp = 0.0f;
  c->logoStamp = 1536.5f;
  for (int32_t p = 0; p < 7; ++p) c->policyStamps[p] = 2000.0f + static_cast<float>(p);
  EXPECT_EQ(engineRebaseClock(c), 1024.0f);
  EXPECT_EQ(c->simTime, 1024.0f);
  EXPECT_EQ(c->startTime, 0.5f - 1024.0f);
  EXPECT_EQ(c->osdStamp, 1016.25f);
  EXPECT_EQ(c->inputStamp, 0.0f);
  EXPECT_LT(c->highlightStamp, 0.0f);
  EXPECT_EQ(c->songInfoStamp, 1023.0f);
  EXPECT_EQ(c->helpStamp, 0.0f);
  EXPECT_EQ(c->logoStamp, 512.5f);
  for (int32_t p = 0; p < 7; ++p) EXPECT_EQ(c->policyStamps[p], 976.0f + static_cast<float>(p));
  EXPECT_EQ(engineRebaseClock(c), 0.0f);

  // The timers see the same ages: the highlight, the logo and the 30-second policy are due at
  // once, the 60-second one in 13 s; the overlay hides 15 s after its stamp.
  c->osdText.highlight = 1;
  const float tickTime = c->simTime;
  engineIdle(c, c->simTime + 0.001f);
  EXPECT_EQ(c->highlightStamp, 0.0f);
  EXPECT_EQ(c->osdText.highlight, kNoHighlight);
  EXPECT_EQ(c->logoStamp, 0.0f);
  EXPECT_EQ(c->policyStamps[0], tickTime);
  EXPECT_EQ(c->policyStamps[1], 977.0f);
  engineIdle(c, 1031.2f);
  EXPECT_NE(c->osdStamp, 0.0f);
  engineIdle(c, 1031.3f);
  EXPECT_EQ(c->osdStamp, 0.0f);

  EXPECT_EQ(engineRebaseClock(nullptr), 0.0f);
  engineFree(c);
  c->simTime = 4000.0f;  // a header that is not live
  EXPECT_EQ(engineRebaseClock(c), 0.0f);
  EXPECT_EQ(c->simTime, 4000.0f);
  c->simTime = 0.0f;
}

std::vector<std::pair<int32_t, int32_t>> gSwitches;  // (tick, policy)

void recordSwitch(EngineContext* context, int32_t policy) { gSwitches.emplace_back(context->tickCount, policy); }

class PolicyTest : public TickTest {
 protected:
  void SetUp() override {
    TickTest::SetUp();
    gSwitches.clear();
    setPolicySwitch(recordSwitch);
  }
  void TearDown() override {
    setPolicySwitch(nullptr);
    TickTest::TearDown();
  }
  std::vector<int32_t> policiesOfNextTick() {
    gSwitches.clear();
    tick();
    std::vector<int32_t> out;
    for (auto& s : gSwitches) out.push_back(s.second);
    return out;
  }
};

TEST_F(PolicyTest, LongerTimersAreExaminedOnlyWhenTheirGateFired) {
  struct Case {
    std::vector<int32_t> due;  // policy timers 1..7 whose period has passed
    std::vector<int32_t> fired;
  };
  const Case cases[] = {
      {{1}, {1}},
      {{2, 3, 4, 5, 6, 7}, {}},
      {{1, 2}, {1, 2}},
      {{1, 3, 4, 5, 6, 7}, {1}},
      {{1, 2, 3, 5}, {1, 2, 3, 5}},
      {{1, 2, 7}, {1, 2}},
      {{1, 2, 6, 7}, {1, 2, 6, 7}},
      {{1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    const float tickTime = ctx()->simTime;
    for (float& stamp : ctx()->policyStamps) stamp = tickTime;
    for (int32_t p : c.due) ctx()->policyStamps[p - 1] = tickTime - kPolicyPeriods[p - 1] - 1.0f;
    const std::vector<float> before(ctx()->policyStamps, ctx()->policyStamps + 7);
    EXPECT_EQ(policiesOfNextTick(), c.fired);
    for (int32_t p = 1; p <= 7; ++p) {
      const bool fired = std::find(c.fired.begin(), c.fired.end(), p) != c.fired.end();
      EXPECT_EQ(ctx()->policyStamps[p - 1], fired ? tickTime : before[p - 1]) << "policy " << p;
    }
  }
}

TEST_F(PolicyTest, ChainFiresEveryThirtySecondsToTenMinutes) {
  const float end = ctx()->simTime + 1201.0f;
  while (ctx()->simTime < end) engineIdle(ctx(), end);
  int32_t counts[8] = {};
  for (auto& s : gSwitches) ++counts[s.second];
  const int32_t expected[8] = {0, 40, 20, 10, 6, 5, 4, 2};
  for (int32_t p = 1; p <= 7; ++p) EXPECT_EQ(counts[p], expected[p]) << "policy " << p;
  // The first firing comes 30 s after engineInit, at the first tick whose time reaches the stamp
  // plus 30 s (the float sum of 1200 ticks falls just short of it).
  ASSERT_FALSE(gSwitches.empty());
  EXPECT_EQ(gSwitches.front().second, 1);
  EXPECT_GE(gSwitches.front().first, 1200);
  EXPECT_LE(gSwitches.front().first, 1201);
  // Every firing of a gated timer shares its tick with its gate.
  auto firedAt = [&](int32_t tick, int32_t policy) {
    return std::find(gSwitches.begin(), gSwitches.end(), std::make_pair(tick, policy)) != gSwitches.end();
  };
  for (auto& [tick, policy] : gSwitches) {
    const int32_t gate = policy == 2 ? 1 : policy == 7 ? 6 : policy >= 3 ? 2 : 0;
    if (gate != 0) {
      EXPECT_TRUE(firedAt(tick, gate)) << "policy " << policy << " at tick " << tick;
    }
  }
}

}  // namespace
}  // namespace mb::test
