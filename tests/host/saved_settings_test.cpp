// Saved settings through the whole host with the real engine of edition 2 on the stand-in
// registry: for every kind of stored value, what one showing (with or without a key that changes
// a setting) leaves in the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "base/text.h"
#include "engine/context.h"
#include "engine/preferences.h"
#include "engine/visual_class.h"
#include "host/engine_calls.h"
#include "host/message_handler.h"
#include "host/preference_store.h"
#include "tests/host/host_fakes.h"
#include "tests/test_support.h"

namespace mb {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kEdition = 2;
constexpr int32_t kOtherEdition = 5;
constexpr uint32_t kSize = 6184;
constexpr uint32_t kText = 1;  // REG_SZ
const std::string kValue = test::FakePlatform::key(kPreferenceKeyPath, kPreferenceValueName);

PreferenceRecord* recordIn(Bytes& bytes) { return reinterpret_cast<PreferenceRecord*>(bytes.data()); }

Bytes defaultRecord() {
  Bytes bytes(kSize, 0);
  initPreferenceDefaults(recordIn(bytes));
  return bytes;
}

// A record as users leave it: every edition's slot with settings of its own, bytes in the
// reserved fields, and `size` bytes stored (cut short, or followed by bytes of another program).
Bytes userRecord(size_t size) {
  Bytes bytes(size > kSize ? size : kSize);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
  PreferenceRecord* record = recordIn(bytes);
  record->initialised = 0;
  initPreferenceDefaults(record);
  for (int32_t e = 0; e < kEditionCount; ++e) {
    EditionSettings& slot = record->slots[e];
    slot.background = (e + 3) % 6;
    slot.colourScheme = e + 4;
    slot.infoStyle = e % 9;
    slot.effect = 0;
    slot.viewpoint = 0;
    slot.backgroundPolicy = e % 8;
    slot.alwaysShowInfo = 1;
    slot.showLogoAtStart = 0;
  }
  bytes.resize(size);
  return bytes;
}

EditionSettings slotOf(const Bytes& bytes, int32_t edition) {
  EditionSettings slot{};
  const size_t at = editionSlotOffset(edition);
  if (bytes.size() >= at + sizeof slot) std::memcpy(&slot, bytes.data() + at, sizeof slot);
  return slot;
}

Bytes withSlot(Bytes bytes, int32_t edition, const EditionSettings& slot) {
  if (bytes.size() < kSize) bytes.resize(kSize, 0);
  std::memcpy(bytes.data() + editionSlotOffset(edition), &slot, sizeof slot);
  return bytes;
}

// The slot after the key 'F': the next background.
EditionSettings nextBackground(EditionSettings slot) {
  slot.background = (slot.background + 1) % 6;
  return slot;
}

EditionSettings withBackground(EditionSettings slot, int32_t background) {
  slot.background = background;
  return slot;
}

Bytes badPolicies() {
  Bytes bytes = userRecord(kSize);
  EditionSettings& slot = recordIn(bytes)->slots[kEdition];
  slot.backgroundPolicy = 2110757652;
  slot.colourPolicy = -1;
  slot.effectPolicy = 10;
  slot.viewpointPolicy = INT32_MIN;
  slot.infoStylePolicy = 12;
  slot.alwaysShowInfo = 2;
  slot.showLogoAtStart = -5;
  return bytes;
}

Bytes mendedPolicies() {
  Bytes bytes = badPolicies();
  EditionSettings defaults{};
  writeEditionDefaults(&defaults, kEdition);
  EditionSettings& slot = recordIn(bytes)->slots[kEdition];
  slot.backgroundPolicy = defaults.backgroundPolicy;
  slot.colourPolicy = defaults.colourPolicy;
  slot.effectPolicy = defaults.effectPolicy;
  slot.viewpointPolicy = defaults.viewpointPolicy;
  slot.infoStylePolicy = defaults.infoStylePolicy;
  slot.alwaysShowInfo = defaults.alwaysShowInfo;
  slot.showLogoAtStart = defaults.showLogoAtStart;
  return bytes;
}

Bytes noMarker() {
  Bytes bytes = userRecord(kSize);
  recordIn(bytes)->initialised = 0x494E5444 ^ 1;
  return bytes;
}

// What another edition's library saves while this one is shown: its own slot changed.
Bytes otherEditionSaved(Bytes bytes) {
  recordIn(bytes)->slots[kOtherEdition].colourScheme = 0;
  return bytes;
}

// What follows the 'hide'.
enum class Then { Nothing, ShowAndHide, Cleanup };

struct Case {
  const char* name;
  std::optional<test::RegistryValue> stored;
  bool failFirstRead = false;                     // the read at 'show' is refused
  bool change = false;                            // 'F' while shown
  bool failFirstSave = false;                     // a save point before 'hide' finds the value unreadable
  std::function<Bytes(const Bytes&)> whileShown;  // what another edition stores meanwhile
  std::optional<Bytes> after;                     // what is stored at the end; none: no value
  int writes = 0;
  std::optional<int32_t> background;  // the background shown (the settings used)
  int failHideReads = 0;              // reads refused from the save at 'hide' on
  Then then = Then::Nothing;
  std::optional<int32_t> backgroundAgain = std::nullopt;  // the background shown at the second 'show'
};

TEST(SavedSettings, EachShowingChangesOnlyItsOwnSlotAndLosesNothing) {
  const Bytes user = userRecord(kSize);
  const Bytes defaults = defaultRecord();
  const EditionSettings mine = slotOf(user, kEdition);
  const EditionSettings fresh = slotOf(defaults, kEdition);
  const auto binary = [](const Bytes& bytes) { return test::RegistryValue{kRegistryBinary, bytes}; };
  const Case cases[] = {
      // Only the field the key changed goes into the stored slot, not the defaults of the showing.
      {"a record, the first read refused, changed", binary(user), true, true, false, nullptr,
       withSlot(user, kEdition, withBackground(mine, nextBackground(fresh).background)), 1, fresh.background},
      {"a record, the first read refused, unchanged", binary(user), true, false, false, nullptr, user, 0,
       fresh.background},
      {"no value", std::nullopt, false, false, false, nullptr, defaults, 1, fresh.background},
      {"6183 bytes of a record, unchanged", binary(userRecord(kSize - 1)), false, false, false, nullptr,
       userRecord(kSize - 1), 0, mine.background},
      {"6183 bytes of a record, changed", binary(userRecord(kSize - 1)), false, true, false, nullptr,
       withSlot(userRecord(kSize - 1), kEdition, nextBackground(mine)), 1, mine.background},
      {"6185 bytes of a record, changed", binary(userRecord(kSize + 1)), false, true, false, nullptr,
       withSlot(userRecord(kSize + 1), kEdition, nextBackground(mine)), 1, mine.background},
      {"100000 bytes of a record, unchanged", binary(userRecord(100000)), false, false, false, nullptr,
       userRecord(100000), 0, mine.background},
      {"100000 bytes of a record, changed", binary(userRecord(100000)), false, true, false, nullptr,
       withSlot(userRecord(100000), kEdition, nextBackground(mine)), 1, mine.background},
      {"a text value, unchanged", test::RegistryValue{kText, user}, false, false, false, nullptr, std::nullopt, 0,
       fresh.background},
      {"a text value, changed", test::RegistryValue{kText, user}, false, true, false, nullptr,
       withSlot(defaults, kEdition, nextBackground(fresh)), 1, fresh.background},
      {"no valid header, unchanged", binary(noMarker()), false, false, false, nullptr, noMarker(), 0, fresh.background},
      {"no valid header, changed", binary(noMarker()), false, true, false, nullptr,
       withSlot(defaults, kEdition, nextBackground(fresh)), 1, fresh.background},
      {"another edition saves meanwhile", binary(user), false, true, false, otherEditionSaved,
       withSlot(otherEditionSaved(user), kEdition, nextBackground(mine)), 1, mine.background},
      {"policies and flags out of range", binary(badPolicies()), false, false, false, nullptr, mendedPolicies(), 1,
       mine.background},
      {"unreadable at the first save point", binary(user), false, true, true, nullptr,
       withSlot(user, kEdition, nextBackground(mine)), 1, mine.background},
      // The change that 'hide' could not save waits in the plug-in's state for the next save point.
      {"unreadable at 'hide', shown again", binary(user), false, true, false, nullptr,
       withSlot(user, kEdition, nextBackground(mine)), 1, mine.background, 1, Then::ShowAndHide,
       nextBackground(mine).background},
      {"unreadable at 'hide', then 'clr '", binary(user), false, true, false, nullptr,
       withSlot(user, kEdition, nextBackground(mine)), 1, mine.background, 1, Then::Cleanup},
      {"unreadable at 'hide' and at 'clr '", binary(user), false, true, false, nullptr, user, 0, mine.background, 2,
       Then::Cleanup},
      {"no value, unreadable at 'hide', then 'clr '", std::nullopt, false, true, false, nullptr,
       withSlot(defaults, kEdition, nextBackground(fresh)), 1, fresh.background, 1, Then::Cleanup},
      {"no value, unreadable at 'hide', shown again", std::nullopt, false, true, false, nullptr,
       withSlot(defaults, kEdition, nextBackground(fresh)), 1, fresh.background, 1, Then::ShowAndHide,
       nextBackground(fresh).background},
      {"a text value, unreadable at 'hide', then 'clr '", test::RegistryValue{kText, user}, false, true, false, nullptr,
       withSlot(defaults, kEdition, nextBackground(fresh)), 1, fresh.background, 1, Then::Cleanup},
      {"the first read refused, unreadable at 'hide', shown again", binary(user), true, true, false, nullptr,
       withSlot(user, kEdition, withBackground(mine, nextBackground(fresh).background)), 1, fresh.background, 1,
       Then::ShowAndHide, nextBackground(fresh).background},
  };
  const int32_t editionBefore = editionIndex();
  setEditionIndex(kEdition);
  prepareEngine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::CountingAllocator memory;
    test::FakePlatform platform;
    if (c.stored) platform.registry[kValue] = *c.stored;
    PlayerStateInitMessage init = {};
    ASSERT_EQ(visualPluginHandler(msg::kInit, &init, nullptr), 0);
    auto* state = static_cast<VisualizerState*>(init.refCon);
    platform.failReads = c.failFirstRead ? 1 : 0;
    int window = 0;
    PlayerWindowMessage shown = {&window, 0, 0, 60, 80};
    ASSERT_EQ(visualPluginHandler(msg::kShow, &shown, state), 0);
    ASSERT_TRUE(engineIsLive(state->engineContext));
    if (c.background) {
      EXPECT_EQ(state->engineContext->currentBackground, *c.background);
    }
    platform.tick += 500;
    ASSERT_EQ(visualPluginHandler(msg::kIdle, nullptr, state), 0);
    if (c.change) {
      PlayerEventRecord event = {{3, 0}, {'F', 0, 0, 0}};
      PlayerEventMessage key = {&event};
      EXPECT_EQ(visualPluginHandler(msg::kEvent, &key, state), -4);
    }
    if (c.whileShown) platform.registry[kValue].bytes = c.whileShown(platform.registry[kValue].bytes);
    if (c.failFirstSave) {
      platform.failReads = 1;
      ASSERT_EQ(visualPluginHandler(msg::kConfigure, nullptr, state), 0);
      EXPECT_EQ(platform.writes, 0);
    }
    const auto storedNow = [&platform]() -> std::optional<Bytes> {
      const auto found = platform.registry.find(kValue);
      return found == platform.registry.end() ? std::nullopt : std::optional<Bytes>(found->second.bytes);
    };
    const std::optional<Bytes> beforeHide = storedNow();
    platform.failReads = c.failHideReads;
    ASSERT_EQ(visualPluginHandler(msg::kHide, nullptr, state), 0);
    if (c.failHideReads) {
      EXPECT_EQ(platform.writes, 0);
      EXPECT_EQ(storedNow(), beforeHide);
    }
    if (c.then == Then::ShowAndHide) {
      ASSERT_EQ(visualPluginHandler(msg::kShow, &shown, state), 0);
      ASSERT_TRUE(engineIsLive(state->engineContext));
      if (c.backgroundAgain) {
        EXPECT_EQ(state->engineContext->currentBackground, *c.backgroundAgain);
      }
      ASSERT_EQ(visualPluginHandler(msg::kHide, nullptr, state), 0);
    }
    if (c.then == Then::Cleanup) {
      EXPECT_EQ(visualPluginHandler(msg::kCleanup, nullptr, state), 0);
      state = nullptr;
    }
    EXPECT_EQ(platform.writes, c.writes);
    if (c.after) {
      EXPECT_EQ(platform.registry.count(kValue), 1u);  // the rows after this one still run
      const test::RegistryValue& value = platform.registry[kValue];
      EXPECT_EQ(value.type, c.writes > 0 || !c.stored ? kRegistryBinary : c.stored->type);
      EXPECT_EQ(value.bytes.size(), c.after->size());
      for (int32_t e = 0; e < 16; ++e) {
        const EditionSettings got = slotOf(value.bytes, e);
        const EditionSettings expected = slotOf(*c.after, e);
        EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << "slot " << e;
      }
      EXPECT_EQ(value.bytes, *c.after);  // the header, the reserved bytes and what lies past the record too
    } else if (c.stored) {
      EXPECT_EQ(platform.registry[kValue].type, c.stored->type);
      EXPECT_EQ(platform.registry[kValue].bytes, c.stored->bytes);
    }
    if (state) {
      EXPECT_EQ(visualPluginHandler(msg::kCleanup, nullptr, state), 0);
    }
    EXPECT_EQ(memory.live(), 0);
  }
  setEditionIndex(editionBefore);
  prepareEngine();
}

}  // namespace
}  // namespace mb
