#include "host/message_handler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/preferences.h"
#include "host/frame_buffer.h"
#include "host/preference_store.h"
#include "host/time_source.h"
#include "tests/host/host_fakes.h"
#include "tests/test_support.h"

namespace mb {
namespace {

const std::string kPreferenceValue = test::FakePlatform::key(kPreferenceKeyPath, kPreferenceValueName);

// A plug-in state created through the handler's 'init', with the stand-ins behind it.
class HandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerStateInitMessage init = {};
    ASSERT_EQ(visualPluginHandler(msg::kInit, &init, nullptr), 0);
    state = static_cast<VisualizerState*>(init.refCon);
    ASSERT_NE(state, nullptr);
    engine.calls.clear();
  }
  void TearDown() override {
    if (state) {
      EXPECT_EQ(visualPluginHandler(msg::kCleanup, nullptr, state), 0);
    }
    EXPECT_EQ(memory.live(), 0);
    EXPECT_EQ(platform.liveContexts, 0);
    EXPECT_EQ(platform.liveBitmaps, 0);
    EXPECT_EQ(platform.liveWindowContexts, 0);
  }

  int32_t send(uint32_t code, void* message = nullptr) { return visualPluginHandler(code, message, state); }
  int32_t show(int16_t top = 10, int16_t left = 20, int16_t bottom = 250, int16_t right = 340) {
    PlayerWindowMessage message = {window, top, left, bottom, right};
    return send(msg::kShow, &message);
  }

  test::CountingAllocator memory;
  test::FakePlatform platform;
  test::FakeEngine engine;
  VisualizerState* state = nullptr;
  int windowToken = 0;
  WindowHandle window = &windowToken;
};

std::string codeName(uint32_t code) {
  return std::string{static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                     static_cast<char>(code)};
}

TEST_F(HandlerTest, AnswersEveryCode) {
  const struct {
    uint32_t code;
    int32_t answer;
  } kCodes[] = {
      {fourCharCode("null"), 0},
      {fourCharCode("vrnd"), 0},
      {fourCharCode("cnfg"), 0},
      {fourCharCode("ctrk"), 0},
      {fourCharCode("vply"), 0},
      {fourCharCode("vstp"), 0},
      {fourCharCode("vpau"), 0},
      {fourCharCode("vevt"), -4},
      {fourCharCode("vunp"), 0},
      {fourCharCode("setp"), 0},
      {fourCharCode("voff"), 0},
      {fourCharCode("von "), 0},
      {fourCharCode("vupd"), 0},
      {fourCharCode("abcd"), -4},
      {fourCharCode("rvis"), -4},
      {fourCharCode("    "), -4},
      {0, -4},
  };
  // Messages missing where the code has one, before and while shown: nothing crashes.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      ASSERT_EQ(show(), 0);
    }
    for (const auto& c : kCodes) EXPECT_EQ(send(c.code), c.answer) << codeName(c.code) << " round " << round;
    EXPECT_EQ(send(msg::kShow), 0);
    EXPECT_EQ(send(msg::kSetWindow), 0);
  }
  EXPECT_EQ(send(msg::kHide), 0);
  EXPECT_EQ(send(msg::kHide), 0);
  // With no state at all.
  for (const auto& c : kCodes) EXPECT_EQ(visualPluginHandler(c.code, nullptr, nullptr), c.answer) << codeName(c.code);
  for (uint32_t code : {msg::kShow, msg::kSetWindow, msg::kHide, msg::kCleanup}) {
    EXPECT_EQ(visualPluginHandler(code, nullptr, nullptr), 0) << codeName(code);
  }
}

TEST(Handler, InitWithoutMemory) {
  test::CountingAllocator memory(1);
  test::FakePlatform platform;
  test::FakeEngine engine;
  PlayerStateInitMessage init = {};
  std::memset(&init.refCon, 0xEE, sizeof init.refCon);
  void* const untouched = init.refCon;
  EXPECT_EQ(visualPluginHandler(msg::kInit, &init, nullptr), -108);
  EXPECT_EQ(init.refCon, untouched);
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(HandlerTest, InitAsksForTheSizes) {
  EXPECT_EQ(state->contextSize, sizeof(EngineContext));
  EXPECT_EQ(state->preferenceSize, 6184u);
  EXPECT_FALSE(state->visible);
  EXPECT_EQ(state->engineContext, nullptr);
}

TEST_F(HandlerTest, ShowDecodesTheRectangleAndStartsTheEngine) {
  ASSERT_EQ(show(10, 20, 250, 340), 0);
  EXPECT_TRUE(state->visible);
  EXPECT_EQ(state->window, window);
  EXPECT_EQ(state->drawRect.left, 20);
  EXPECT_EQ(state->drawRect.top, 10);
  EXPECT_EQ(state->drawRect.right, 340);
  EXPECT_EQ(state->drawRect.bottom, 250);
  ASSERT_NE(state->engineContext, nullptr);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(state->preferences),
            reinterpret_cast<uint8_t*>(state->engineContext) + state->contextSize);
  EXPECT_EQ(memory.lastSize(), ((sizeof(EngineContext) + 6184 + 3) & ~size_t{3}));
  EXPECT_EQ(engine.names(), (std::vector<std::string>{"init", "resize", "command"}));
  EXPECT_EQ(engine.calls[0].a, static_cast<int32_t>(platform.tick));  // the seed: the raw tick count
  EXPECT_EQ(engine.calls[1].a, 320);
  EXPECT_EQ(engine.calls[1].b, 240);
  EXPECT_EQ(engine.calls[2].a, 1);  // the song information
  // The frame buffer and its font context exist before the engine starts.
  EXPECT_EQ(currentFrameSurface().width, 320);
  EXPECT_EQ(currentFrameSurface().height, 240);
  EXPECT_NE(fontDC(), nullptr);
  EXPECT_EQ(platform.liveWindowContexts, 1);
}

TEST(Handler, RectangleDecodingSignExtends) {
  const PlayerWindowMessage message = {nullptr, -5, -7, 0x7FFF, 100};
  const DrawRect rect = decodeDrawRect(message);
  EXPECT_EQ(rect.left, -7);
  EXPECT_EQ(rect.top, -5);
  EXPECT_EQ(rect.right, 100);
  EXPECT_EQ(rect.bottom, 32767);
}

TEST_F(HandlerTest, RenderDataReachesTheEngineFromBothChannels) {
  PlayerRenderData data;
  auto* bytes = reinterpret_cast<uint8_t*>(&data);
  for (size_t i = 0; i < sizeof data; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  PlayerRenderMessage message = {&data};
  EXPECT_EQ(send(msg::kRenderData, &message), 0);  // no engine yet: nothing
  EXPECT_TRUE(engine.spectra.empty());

  ASSERT_EQ(show(), 0);
  EXPECT_EQ(send(msg::kRenderData, &message), 0);
  ASSERT_EQ(engine.spectra.size(), 1u);
  const std::vector<uint8_t>& frame = engine.spectra[0];
  EXPECT_EQ(frame[0], bytes[1026]);
  EXPECT_EQ(frame[256], bytes[1538]);
  EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 256), std::vector<uint8_t>(bytes + 1026, bytes + 1282));
  EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 256, frame.end()), std::vector<uint8_t>(bytes + 1538, bytes + 1794));
  EXPECT_EQ(engine.calls.back().a, 2);

  PlayerRenderMessage empty = {nullptr};
  EXPECT_EQ(send(msg::kRenderData, &empty), 0);
  EXPECT_EQ(engine.spectra.size(), 1u);
}

TEST_F(HandlerTest, IdleRunsTheEngineOnlyWhileShown) {
  EXPECT_EQ(send(msg::kIdle), 0);
  EXPECT_TRUE(engine.calls.empty());
  ASSERT_EQ(show(), 0);
  engine.calls.clear();
  EXPECT_EQ(send(msg::kIdle), 0);
  EXPECT_EQ(engine.names(), (std::vector<std::string>{"idle", "render"}));
  EXPECT_EQ(engine.calls[0].context, state->engineContext);
  ASSERT_EQ(send(msg::kHide), 0);
  engine.calls.clear();
  EXPECT_EQ(send(msg::kIdle), 0);
  EXPECT_TRUE(engine.calls.empty());
}

TEST_F(HandlerTest, KeyEventsReachTheEngineAndAreLeftToThePlayer) {
  PlayerEventRecord event = {{3, 0}, {'h', 0x23, 0, 0}};
  PlayerEventMessage message = {&event};
  EXPECT_EQ(send(msg::kEvent, &message), -4);
  ASSERT_EQ(engine.count("key"), 1);
  EXPECT_EQ(engine.calls.back().context, nullptr);  // no engine: the engine ignores it
  ASSERT_EQ(show(), 0);
  event.message[0] = 0xE9;  // read unsigned
  EXPECT_EQ(send(msg::kEvent, &message), -4);
  EXPECT_EQ(engine.calls.back().a, 0xE9);
  EXPECT_EQ(engine.calls.back().context, state->engineContext);
}

void putCounted(uint8_t (&field)[256], const std::string& text) {
  field[0] = static_cast<uint8_t>(text.size());
  std::memcpy(field + 1, text.data(), text.size());
}

TEST_F(HandlerTest, TrackAndStreamTexts) {
  ASSERT_EQ(show(), 0);
  static PlayerTrackRecord track;
  static PlayerStreamRecord stream;
  std::memset(&track, 'z', sizeof track);  // every byte after a text's length must be ignored
  std::memset(&stream, 'z', sizeof stream);
  const std::string longest(255, 'L');
  putCounted(track.name, longest);
  putCounted(track.fileName, "a.mp3");
  putCounted(track.artist, "");
  putCounted(track.album, "Album");
  putCounted(track.genre, "Genre");
  putCounted(track.kind, "Kind");
  putCounted(track.comments, "Comments");
  track.trackNumber = 3;
  track.numTracks = 12;
  track.totalTimeInMS = 180000;
  track.startTimeInMS = 1;
  track.stopTimeInMS = 179999;
  track.bitRate = 192;
  track.sampleRateFixed = 44100 << 16;
  putCounted(stream.streamTitle, "Title");
  putCounted(stream.streamURL, "url");
  putCounted(stream.streamMessage, std::string(255, 'M'));

  PlayerTrackMessage message = {&track, &stream};
  EXPECT_EQ(send(msg::kChangeTrack, &message), 0);
  EXPECT_EQ(std::string(state->name), longest);  // 255 characters and the NUL fill the field
  EXPECT_EQ(state->name[255], '\0');
  ASSERT_EQ(engine.songs.size(), 2u);  // one at 'show', one now
  EXPECT_EQ(engine.songs[1], (std::vector<std::string>{longest, "a.mp3", "", "Album", "Genre", "Kind", "Comments",
                                                       "Title", "url", std::string(255, 'M')}));
  EXPECT_EQ(engine.songNumbers[1], (std::vector<int32_t>{3, 12, 180000, 1, 179999, 192, 44100 << 16}));

  // 'vply' with no stream record: the stream texts are emptied, the track copied.
  PlayerTrackMessage noStream = {&track, nullptr};
  EXPECT_EQ(send(msg::kPlay, &noStream), 0);
  EXPECT_EQ(engine.songs[2],
            (std::vector<std::string>{longest, "a.mp3", "", "Album", "Genre", "Kind", "Comments", "", "", ""}));

  for (uint32_t code : {msg::kStop, msg::kPause}) {
    EXPECT_EQ(send(code), 0);
    EXPECT_EQ(engine.songs.back(), std::vector<std::string>(10, ""));
    EXPECT_EQ(engine.songNumbers.back(), std::vector<int32_t>(7, 0));
  }
}

TEST_F(HandlerTest, TrackChangesBeforeShowReachTheNextEngine) {
  static PlayerTrackRecord track = {};
  putCounted(track.name, "Early");
  PlayerTrackMessage message = {&track, nullptr};
  EXPECT_EQ(send(msg::kPlay, &message), 0);
  EXPECT_TRUE(engine.songs.empty());
  ASSERT_EQ(show(), 0);
  ASSERT_EQ(engine.songs.size(), 1u);
  EXPECT_EQ(engine.songs[0][0], "Early");
}

TEST_F(HandlerTest, SavesOnlyWhenTheEngineSaysChanged) {
  ASSERT_EQ(show(), 0);
  ASSERT_EQ(send(msg::kHide), 0);
  EXPECT_EQ(platform.writes, 0);
  EXPECT_EQ(engine.count("free"), 1);
  EXPECT_EQ(state->engineContext, nullptr);
  EXPECT_EQ(state->preferences, nullptr);

  engine.changedAtInit = 1;  // e.g. defaults written into an empty record
  ASSERT_EQ(show(), 0);
  ASSERT_EQ(send(msg::kHide), 0);
  EXPECT_EQ(platform.writes, 1);
  ASSERT_EQ(platform.registry.count(kPreferenceValue), 1u);
  EXPECT_EQ(platform.registry[kPreferenceValue].type, kRegistryBinary);
  EXPECT_EQ(platform.registry[kPreferenceValue].bytes.size(), 6184u);

  // After the dialog: saved when a setter changed the record, not otherwise.
  engine.changedAtInit = 0;
  ASSERT_EQ(show(), 0);
  EXPECT_EQ(send(msg::kConfigure), 0);
  EXPECT_EQ(platform.writes, 1);
  engine.changedByDialog = 1;
  EXPECT_EQ(send(msg::kConfigure), 0);
  EXPECT_EQ(platform.writes, 2);
  ASSERT_EQ(send(msg::kHide), 0);
  EXPECT_EQ(platform.writes, 2);
  EXPECT_EQ(engine.count("dialog"), 2);
}

TEST_F(HandlerTest, AFailedSaveIsTriedAgain) {
  ASSERT_EQ(show(), 0);
  engine.changedByDialog = 1;
  platform.failWrite = true;
  EXPECT_EQ(send(msg::kConfigure), 0);
  EXPECT_EQ(platform.writes, 0);
  engine.changedByDialog = 0;
  platform.failWrite = false;
  ASSERT_EQ(send(msg::kHide), 0);  // the change is still pending
  EXPECT_EQ(platform.writes, 1);
}

// The modal dialog lets the player's messages through; a 'hide' among them ends the engine, and
// the dialog's return finds none to save.
TEST_F(HandlerTest, HiddenWhileTheDialogRuns) {
  ASSERT_EQ(show(), 0);
  engine.changedByDialog = 1;
  engine.duringDialog = [this] { EXPECT_EQ(send(msg::kHide), 0); };
  EXPECT_EQ(send(msg::kConfigure), 0);
  EXPECT_EQ(state->engineContext, nullptr);
  EXPECT_EQ(platform.writes, 1);  // saved once, by the 'hide'
}

TEST_F(HandlerTest, ConfigureWithoutEngineOpensNothing) {
  EXPECT_EQ(send(msg::kConfigure), 0);
  EXPECT_EQ(engine.count("dialog"), 0);
}

TEST_F(HandlerTest, ShowReadsTheStoredRecord) {
  std::vector<uint8_t> stored(6184);
  for (size_t i = 0; i < stored.size(); ++i) stored[i] = static_cast<uint8_t>(i * 13);
  initPreferenceDefaults(reinterpret_cast<PreferenceRecord*>(stored.data()));
  platform.registry[kPreferenceValue] = test::RegistryValue{kRegistryBinary, stored};
  ASSERT_EQ(show(), 0);
  EXPECT_EQ(engine.recordAtInit, stored);
  ASSERT_EQ(send(msg::kHide), 0);

  // A shorter value fills the record's first bytes.
  platform.registry[kPreferenceValue].bytes.resize(100);
  ASSERT_EQ(show(), 0);
  stored.assign(stored.begin(), stored.begin() + 100);
  stored.resize(6184, 0);
  EXPECT_EQ(engine.recordAtInit, stored);
  ASSERT_EQ(send(msg::kHide), 0);

  // One that holds no record gives the defaults.
  platform.registry[kPreferenceValue].bytes.resize(8);
  ASSERT_EQ(show(), 0);
  std::vector<uint8_t> defaults(6184, 0);
  initPreferenceDefaults(reinterpret_cast<PreferenceRecord*>(defaults.data()));
  EXPECT_EQ(engine.recordAtInit, defaults);
}

TEST_F(HandlerTest, ShowWhileShownHidesFirst) {
  engine.changedAtInit = 1;
  ASSERT_EQ(show(), 0);
  EngineContext* first = state->engineContext;
  engine.calls.clear();
  ASSERT_EQ(show(0, 0, 100, 200), 0);
  EXPECT_EQ(engine.names(), (std::vector<std::string>{"command", "free", "init", "resize", "command"}));
  EXPECT_EQ(engine.calls[1].context, first);
  EXPECT_EQ(platform.writes, 1);  // the first engine's change was saved
  EXPECT_EQ(memory.live(), 2);    // the state and one engine block
  EXPECT_EQ(platform.liveWindowContexts, 1);
  EXPECT_EQ(engine.calls[3].a, 200);
  EXPECT_EQ(engine.calls[3].b, 100);
}

TEST_F(HandlerTest, CleanupWhileShownHidesFirst) {
  engine.changedAtInit = 1;
  ASSERT_EQ(show(), 0);
  EXPECT_EQ(send(msg::kCleanup), 0);
  state = nullptr;
  EXPECT_EQ(engine.count("free"), 1);
  EXPECT_EQ(platform.writes, 1);
  EXPECT_EQ(fontDC(), nullptr);
}

TEST_F(HandlerTest, AFailedEngineLeavesNoContext) {
  engine.initSucceeds = false;
  EXPECT_EQ(show(), -108);
  EXPECT_EQ(state->engineContext, nullptr);
  EXPECT_EQ(state->preferences, nullptr);
  EXPECT_EQ(memory.live(), 1);  // the state only
  engine.calls.clear();
  PlayerRenderData data = {};
  PlayerRenderMessage render = {&data};
  EXPECT_EQ(send(msg::kRenderData, &render), 0);
  EXPECT_EQ(send(msg::kConfigure), 0);
  EXPECT_EQ(send(msg::kIdle), 0);
  EXPECT_EQ(send(msg::kHide), 0);
  for (const test::EngineCall& call : engine.calls) EXPECT_EQ(call.context, nullptr) << call.name;
  EXPECT_EQ(engine.count("free"), 0);
}

TEST_F(HandlerTest, ShowWithoutMemoryForTheEngine) {
  memory.failAt(memory.allocations() + 1);
  EXPECT_EQ(show(), -108);
  EXPECT_EQ(state->engineContext, nullptr);
  EXPECT_EQ(engine.count("init"), 0);
  EXPECT_EQ(send(msg::kIdle), 0);
}

// Sizes from command 3 that cannot hold a context header with an aligned record behind it build
// no engine.
TEST(Handler, UnusableSizesBuildNoEngine) {
  for (int32_t contextSize : {-8, 16, static_cast<int32_t>(sizeof(EngineContext)) + 2}) {
    test::CountingAllocator memory;
    test::FakePlatform platform;
    test::FakeEngine engine;
    engine.contextSizeAnswer = contextSize;
    PlayerStateInitMessage init = {};
    ASSERT_EQ(visualPluginHandler(msg::kInit, &init, nullptr), 0);
    int windowToken = 0;
    PlayerWindowMessage message = {&windowToken, 0, 0, 100, 100};
    EXPECT_EQ(visualPluginHandler(msg::kShow, &message, init.refCon), -108) << contextSize;
    EXPECT_EQ(engine.count("init"), 0);
    EXPECT_EQ(visualPluginHandler(msg::kCleanup, nullptr, init.refCon), 0);
    EXPECT_EQ(memory.live(), 0);
  }
}

TEST_F(HandlerTest, SetWindowKeepsTheEngine) {
  ASSERT_EQ(show(), 0);
  EngineContext* context = state->engineContext;
  int otherToken = 0;
  PlayerWindowMessage moved = {&otherToken, 20, 30, 260, 350};  // same size, moved by (10, 10)
  engine.calls.clear();
  EXPECT_EQ(send(msg::kSetWindow, &moved), 0);
  EXPECT_EQ(state->engineContext, context);
  EXPECT_EQ(state->window, &otherToken);
  EXPECT_EQ(engine.names(), (std::vector<std::string>{"resize"}));
  EXPECT_EQ(platform.liveWindowContexts, 1);
  EXPECT_EQ(platform.lastWindowContextOwner, &otherToken);
}

// What 'swin' makes while hidden goes with the state (the fixture checks that nothing is left).
TEST_F(HandlerTest, SetWindowWhileHiddenIsReleasedAtCleanup) {
  PlayerWindowMessage message = {window, 0, 0, 100, 100};
  EXPECT_EQ(send(msg::kSetWindow, &message), 0);
  EXPECT_EQ(platform.liveWindowContexts, 1);
  EXPECT_EQ(engine.calls.back().context, nullptr);
}

TEST_F(HandlerTest, ZeroSizeRectangle) {
  EXPECT_EQ(show(10, 10, 10, 10), 0);
  EXPECT_EQ(currentFrameSurface().pixels, nullptr);
  EXPECT_EQ(engine.calls[1].a, 0);
  EXPECT_EQ(send(msg::kIdle), 0);
}

// The clock counts from 'show': a library loaded days before it is shown (where a float of the
// uptime resolves only 1/16 s, or nothing of the tick at all) still advances by the 0.025 s engine
// tick, also across the tick count's wrap, and every 'show' starts it again.
TEST_F(HandlerTest, ClockStartsAtEveryShow) {
  for (uint32_t start : {7u * 86400000u, 0xFFFFFFFFu - 1000u}) {
    platform.tick = start;
    ASSERT_EQ(show(), 0);
    EXPECT_EQ(engine.calls.back().now, 0.0f);  // command 1 with the song, the last call of 'show'
    float previous = 0.0f;
    for (int step = 1; step <= 200; ++step) {
      platform.tick += 25;
      ASSERT_EQ(send(msg::kIdle), 0);
      const float now = engine.calls.back().now;
      EXPECT_NEAR(now - previous, 0.025f, 1e-5f) << "step " << step;
      previous = now;
    }
    EXPECT_NEAR(previous, 5.0f, 1e-5f);
    EXPECT_EQ(readTickCount(), start + 5000u);
    ASSERT_EQ(send(msg::kHide), 0);
  }
  // What a float of the raw uptime would give after 7 days: no step at all.
  const float uptime = static_cast<float>((7u * 86400000u) / 1000.0);
  EXPECT_EQ(uptime + 0.025f, uptime);
}

// When the engine moves its clock back, the host's clock moves back as far before the time is
// read for the call, and stays there.
TEST_F(HandlerTest, TheClockMovesBackWithTheEngines) {
  ASSERT_EQ(show(), 0);
  platform.tick += 2050000;  // 2050 s later
  ASSERT_EQ(send(msg::kIdle), 0);
  EXPECT_NEAR(engine.calls.back().now, 2050.0f, 1e-3f);
  const int asked = engine.rebaseQuestions;
  engine.nextRebase = 1024.0f;
  ASSERT_EQ(send(msg::kRenderData, nullptr), 0);  // no render data: no engine call, no question
  EXPECT_EQ(engine.rebaseQuestions, asked);
  platform.tick += 25;
  ASSERT_EQ(send(msg::kIdle), 0);  // idle and render each ask first
  EXPECT_EQ(engine.rebaseQuestions, asked + 2);
  EXPECT_NEAR(engine.calls[engine.calls.size() - 2].now, 1026.025f, 1e-3f);
  EXPECT_NEAR(engine.calls.back().now, 1026.025f, 1e-3f);
  platform.tick += 1000;
  ASSERT_EQ(send(msg::kIdle), 0);
  EXPECT_NEAR(engine.calls.back().now, 1027.025f, 1e-3f);
}

}  // namespace
}  // namespace mb
