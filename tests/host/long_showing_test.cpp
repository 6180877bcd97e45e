// The host with the real engine of edition 0 on stand-in services, loaded a week before it is shown
// and then shown for over an hour: the simulation steps 0.025 s from the first tick to the last,
// the timers fire, the edition visual releases its bursts, and the frames are the same on every
// build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/text.h"
#include "engine/context.h"
#include "engine/visual_class.h"
#include "host/engine_calls.h"
#include "host/frame_buffer.h"
#include "host/message_handler.h"
#include "host/time_source.h"
#include "tests/host/host_fakes.h"
#include "tests/test_support.h"
#include "visuals/edition/cluster_burst_field_internal.h"

namespace mb {
namespace {

// The settings overlay's class is stood in for by one that records the setMode values it gets.
std::vector<int32_t> gOverlayModes;
void recordOverlayMode(void*, int32_t mode) { gOverlayModes.push_back(mode); }
const VisualClass kOverlayRecorder = {0,       nullptr,           8, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, recordOverlayMode, 0, 5};

constexpr uint32_t kWeekMs = 7u * 86400000u;

class LongShowingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setEditionIndex(0);
    prepareEngine();
    registerVisualClass(kSettingsOsdClass, &kOverlayRecorder);
    computeElementPoolTotals();
    gOverlayModes.clear();
    platform_.tick = 5000;
    PlayerStateInitMessage init = {};
    ASSERT_EQ(visualPluginHandler(msg::kInit, &init, nullptr), 0);
    state_ = static_cast<VisualizerState*>(init.refCon);
    platform_.tick += kWeekMs;
    shownAt_ = platform_.tick;
    PlayerWindowMessage shown = {&window_, 0, 0, 120, 160};
    ASSERT_EQ(visualPluginHandler(msg::kShow, &shown, state_), 0);
    ASSERT_TRUE(engineIsLive(state_->engineContext));
  }
  void TearDown() override {
    EXPECT_EQ(visualPluginHandler(msg::kCleanup, nullptr, state_), 0);
    prepareEngine();
  }
  EngineContext* ctx() { return state_->engineContext; }
  double shownFor() const { return (platform_.tick - shownAt_) / 1000.0; }

  // Render data every 25 ms until the visualizer has been shown for `until` seconds. Every call
  // checks the tick it ran and that the host's clock and the simulation stay in step.
  void playUntil(double until) {
    while (shownFor() < until) {
      const float before = ctx()->simTime;
      const int32_t ticksBefore = ctx()->tickCount;
      platform_.tick += 25;
      ++frame_;
      for (int k = 0; k < 512; ++k) {
        data_.spectrum[0][k] = static_cast<uint8_t>((frame_ * 7 + k * 3) % 200 + (k < 40 ? 55 : 0));
        data_.spectrum[1][k] = static_cast<uint8_t>((frame_ * 5 + k) % 180 + (k < 40 ? 75 : 0));
      }
      PlayerRenderMessage render = {&data_};
      ASSERT_EQ(visualPluginHandler(msg::kRenderData, &render, state_), 0);
      const bool movedBack = ctx()->simTime < before;
      rebases_ += movedBack;
      const int32_t ran = ctx()->tickCount - ticksBefore;
      ASSERT_LE(ran, 2);
      if (ran == 1) {
        const double step = static_cast<double>(ctx()->simTime) + (movedBack ? 1024.0 : 0.0) - before;
        maxStepError_ = std::fmax(maxStepError_, std::fabs(step - 0.025));
      }
      ASSERT_LT(ctx()->simTime, 2048.1f);
      ASSERT_NEAR(getCurrentSeconds() - ctx()->simTime, 0.0f, 0.06f) << "shown for " << shownFor();
      effectChanges_ += ctx()->currentEffect != effect_;
      effect_ = ctx()->currentEffect;
    }
  }
  uint64_t frameHash() {
    EXPECT_EQ(visualPluginHandler(msg::kIdle, nullptr, state_), 0);
    const FrameSurface surface = currentFrameSurface();
    EXPECT_NE(surface.pixels, nullptr);
    int lit = 0;
    for (int32_t i = 0; i < surface.stride * surface.height; ++i) lit += surface.pixels[i] != 0;
    EXPECT_GT(lit, 0);
    return test::fnv1a(surface.pixels, static_cast<size_t>(surface.stride) * surface.height);
  }
  void key(char character) {
    PlayerEventRecord event = {{3, 0}, {static_cast<uint8_t>(character), 0, 0, 0}};
    PlayerEventMessage message = {&event};
    EXPECT_EQ(visualPluginHandler(msg::kEvent, &message, state_), -4);
  }

  test::FakePlatform platform_;
  int window_ = 0;
  VisualizerState* state_ = nullptr;
  uint32_t shownAt_ = 0;
  PlayerRenderData data_ = {};
  int frame_ = 0;
  int rebases_ = 0;
  double maxStepError_ = 0.0;
  int32_t effect_ = -1;
  int effectChanges_ = 0;
};

TEST_F(LongShowingTest, StepsTimersAndBurstsLastThroughTheClockRebases) {
  // 'show' restarted the clock: the week since the load does not reach the engine.
  EXPECT_LT(ctx()->startTime, 0.01f);
  playUntil(1.0);
  EXPECT_LT(maxStepError_, 1e-6);

  // Up to the first move of the clock the frames are those of a clock that never moves.
  playUntil(2000.0);
  EXPECT_EQ(rebases_, 0);
  const uint64_t before = frameHash();
  EXPECT_EQ(before, 0xeeb7357b3d770a06ull) << std::hex << "0x" << before;

  // The simulation reaches 2048 s three times; each time it and the host's clock move back 1024 s.
  playUntil(4105.0);
  EXPECT_EQ(rebases_, 3);
  EXPECT_LT(maxStepError_, 1.3e-4);  // what one tick past 2048 s rounds; 0.0250244 s before it
  EXPECT_NEAR(ctx()->tickCount / shownFor(), 40.0, 0.05);

  // The timers still fire: the overlay shown by 'O' hides after 15 s, and edition 0's effect
  // policy (every 30 s) switches the effect.
  gOverlayModes.clear();
  key('O');
  EXPECT_EQ(gOverlayModes, (std::vector<int32_t>{5, 1}));  // codes changed, show
  effectChanges_ = 0;
  auto hidden = [] { return std::count(gOverlayModes.begin(), gOverlayModes.end(), 2); };
  playUntil(4105.0 + 14.9);
  EXPECT_EQ(hidden(), 0);
  playUntil(4105.0 + 15.1);
  EXPECT_EQ(hidden(), 1);
  playUntil(4200.0);
  EXPECT_GE(effectChanges_, 3);
  EXPECT_EQ(rebases_, 3);

  // The cluster burst field's own clock moved back as well, and it still releases its bursts.
  auto* field = static_cast<ClusterBurstField*>(ctx()->classes[kEditionVisualClass].instance);
  ASSERT_NE(field, nullptr);
  EXPECT_LT(field->ring.now, 2048.0f);
  EXPECT_GT(field->ring.now, 1024.0f);
  EXPECT_NE(field->ring.objects, nullptr);
  float lastRelease = -1e9f;
  for (const BurstEmitter& e : field->ring.emitters) {
    if (e.intensity > 0.001f) lastRelease = std::fmax(lastRelease, e.lastRelease);
  }
  EXPECT_GT(lastRelease, field->ring.now - 0.5f);

  const uint64_t after = frameHash();
  EXPECT_EQ(after, 0x2d2ca2ed689ff0afull) << std::hex << "0x" << after;
}

}  // namespace
}  // namespace mb
