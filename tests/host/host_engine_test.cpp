// The host with the real engine on the platform's own services (the registry, bitmaps and a window
// of the platform; only the clock is the test's): a whole session as the player drives it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/platform.h"
#include "base/text.h"
#include "engine/context.h"
#include "engine/preferences.h"
#include "host/message_handler.h"
#include "host/plugin_entry.h"
#include "host/preference_store.h"
#include "host/registration.h"
#include "tests/host/test_window.h"

namespace mb {
namespace {

uint32_t gTick = 0;
uint32_t testTick() { return gTick; }

PluginHandler gHandler = nullptr;

int32_t MB_PLAYER_CALL registeringProc(void*, uint32_t code, void* message) {
  if (code != msg::kRegister) return -4;
  const auto* registration = static_cast<const VisualPluginRegistration*>(message);
#if UINTPTR_MAX == 0xFFFFFFFFu
  gHandler = reinterpret_cast<PluginHandler>(static_cast<uintptr_t>(registration->handler));
#else
  gHandler = registration->handler ? visualPluginHandler : nullptr;  // the field holds the low half only
#endif
  return 0;
}

std::vector<uint8_t> storedRecord() {
  std::vector<uint8_t> bytes(6184 + 16);
  uint32_t type = 0;
  uint32_t size = 0;
  if (platform().registryRead(kPreferenceKeyPath, kPreferenceValueName, bytes.data(),
                              static_cast<uint32_t>(bytes.size()), &type, &size) != RegistryRead::Read ||
      type != kRegistryBinary) {
    return {};
  }
  bytes.resize(size);
  return bytes;
}

TEST(HostWithEngine, SessionStoresAndReadsBackThePreferences) {
  PlatformServices services = nativePlatformServices();
  services.tickCount = testTick;
  setPlatformServices(&services);
  gTick = 123456;

  // An empty value holds no record: the first session runs on the defaults, and its change of a
  // setting stores a whole record.
  ASSERT_TRUE(platform().registryWrite(kPreferenceKeyPath, kPreferenceValueName, kRegistryBinary, "", 0));

  PlayerInitRecord record = {1, 0, nullptr, registeringProc};
  ASSERT_EQ(pluginMain(msg::kInit, &record, 2), 0);
  ASSERT_NE(gHandler, nullptr);
  PlayerStateInitMessage init = {};
  ASSERT_EQ(gHandler(msg::kInit, &init, nullptr), 0);
  void* state = init.refCon;

  test::TestWindow window(320, 240);
  PlayerWindowMessage shown = {window.handle(), 0, 0, 240, 320};
  PlayerRenderData data = {};
  PlayerRenderMessage render = {&data};
  PlayerTrackRecord track = {};
  track.name[0] = 4;
  std::memcpy(track.name + 1, "Song", 4);
  PlayerTrackMessage play = {&track, nullptr};

  auto session = [&](int frames, bool change) {
    ASSERT_EQ(gHandler(msg::kShow, &shown, state), 0);
    const auto* visualizer = static_cast<const VisualizerState*>(state);
    ASSERT_TRUE(engineIsLive(visualizer->engineContext));
    EXPECT_EQ(visualizer->engineContext->width, 320);
    EXPECT_EQ(visualizer->engineContext->height, 240);
    EXPECT_EQ(gHandler(msg::kPlay, &play, state), 0);
    if (change) {
      PlayerEventRecord event = {{3, 0}, {'F', 0, 0, 0}};  // the next background
      PlayerEventMessage key = {&event};
      EXPECT_EQ(gHandler(msg::kEvent, &key, state), -4);
    }
    for (int i = 0; i < frames; ++i) {
      for (int k = 0; k < 512; ++k) data.spectrum[0][k] = data.spectrum[1][k] = static_cast<uint8_t>(i * 5 + k);
      gTick += 25;
      EXPECT_EQ(gHandler(msg::kRenderData, &render, state), 0);
      EXPECT_EQ(gHandler(msg::kIdle, nullptr, state), 0);
    }
    EXPECT_GT(visualizer->engineContext->tickCount, frames / 2);
    ASSERT_EQ(gHandler(msg::kHide, nullptr, state), 0);
  };

  // The first session starts from defaults and stores them with its change at 'hide'.
  session(40, true);
  std::vector<uint8_t> stored = storedRecord();
  ASSERT_EQ(stored.size(), 6184u);
  EXPECT_EQ(std::memcmp(stored.data(), "LBRM", 4), 0);  // "MRBL", little-endian

  // Mark a byte no edition touches: the next show reads the record back, nothing changes, and the
  // value stays as marked (fresh defaults would clear the byte).
  const size_t untouched = 40 + 384 * 15 + 308;
  stored[untouched] ^= 0x5A;
  ASSERT_TRUE(platform().registryWrite(kPreferenceKeyPath, kPreferenceValueName, kRegistryBinary, stored.data(),
                                       static_cast<uint32_t>(stored.size())));
  session(10, false);
  EXPECT_EQ(storedRecord(), stored);

  EXPECT_EQ(gHandler(msg::kCleanup, nullptr, state), 0);
  EXPECT_EQ(pluginMain(msg::kCleanup, nullptr, 2), 0);
  setPlatformServices(nullptr);
}

// Two editions' libraries share the one stored record: each rewrites the whole record but changes
// only its own slot, so what one saved survives the other's session.
TEST(HostWithEngine, EachEditionChangesOnlyItsOwnSlot) {
  PlatformServices services = nativePlatformServices();
  services.tickCount = testTick;
  setPlatformServices(&services);
  const int32_t editionBefore = editionIndex();
  gTick = 654321;
  ASSERT_TRUE(platform().registryWrite(kPreferenceKeyPath, kPreferenceValueName, kRegistryBinary, "", 0));

  constexpr size_t kSlotSize = sizeof(EditionSettings);
  auto slotBytes = [](const std::vector<uint8_t>& record, int32_t edition) {
    const size_t at = offsetof(PreferenceRecord, slots) + kSlotSize * static_cast<size_t>(edition);
    return std::vector<uint8_t>(record.begin() + static_cast<ptrdiff_t>(at),
                                record.begin() + static_cast<ptrdiff_t>(at + kSlotSize));
  };
  test::TestWindow window(160, 120);
  // One library's session: registered for its edition, shown, one policy changed, hidden.
  auto session = [&](int32_t edition, int32_t policy) {
    PlayerInitRecord record = {1, 0, nullptr, registeringProc};
    ASSERT_EQ(pluginMain(msg::kInit, &record, edition), 0);
    PlayerStateInitMessage init = {};
    ASSERT_EQ(gHandler(msg::kInit, &init, nullptr), 0);
    PlayerWindowMessage shown = {window.handle(), 0, 0, 120, 160};
    ASSERT_EQ(gHandler(msg::kShow, &shown, init.refCon), 0);
    EngineContext* context = static_cast<VisualizerState*>(init.refCon)->engineContext;
    ASSERT_TRUE(engineIsLive(context));
    setBackgroundPolicy(context, policy);
    gTick += 100;
    ASSERT_EQ(gHandler(msg::kHide, nullptr, init.refCon), 0);
    ASSERT_EQ(gHandler(msg::kCleanup, nullptr, init.refCon), 0);
    ASSERT_EQ(pluginMain(msg::kCleanup, nullptr, edition), 0);
  };

  session(2, 7);
  const std::vector<uint8_t> afterFirst = storedRecord();
  ASSERT_EQ(afterFirst.size(), 6184u);
  session(5, 8);
  const std::vector<uint8_t> afterSecond = storedRecord();
  ASSERT_EQ(afterSecond.size(), 6184u);
  for (int32_t edition = 0; edition < 16; ++edition) {
    if (edition == 5) continue;
    EXPECT_EQ(slotBytes(afterSecond, edition), slotBytes(afterFirst, edition)) << "slot " << edition;
  }
  EXPECT_NE(slotBytes(afterSecond, 5), slotBytes(afterFirst, 5));
  EditionSettings second;
  std::memcpy(&second, slotBytes(afterSecond, 5).data(), kSlotSize);
  EXPECT_EQ(second.backgroundPolicy, 8);
  EditionSettings first;
  std::memcpy(&first, slotBytes(afterSecond, 2).data(), kSlotSize);
  EXPECT_EQ(first.backgroundPolicy, 7);

  setEditionIndex(editionBefore);
  setPlatformServices(nullptr);
}

}  // namespace
}  // namespace mb
