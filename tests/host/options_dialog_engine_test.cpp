// The options dialog through the whole host with the real engine of edition 2, the machine's fonts
// and a counting registry, driven by the scripted dialog (native only; sanitizers catch a setter
// that reaches a freed context).
#ifndef _WIN32

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/context.h"
#include "engine/layers.h"
#include "engine/preferences.h"
#include "host/engine_calls.h"
#include "host/message_handler.h"
#include "host/options_dialog.h"
#include "host/preference_store.h"
#include "host/song_font.h"
#include "platform/standin/scripted_dialog.h"
#include "platform/standin/standin_window.h"
#include "tests/host/host_fakes.h"
#include "tests/host/options_dialog_support.h"
#include "tests/test_support.h"

namespace mb {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int32_t kEdition = 2;
constexpr uint32_t kRecordSize = 6184;
constexpr uint32_t kText = 1;  // REG_SZ
const std::string kValue = test::FakePlatform::key(kPreferenceKeyPath, kPreferenceValueName);

Bytes storedRecord() {
  Bytes bytes(kRecordSize + 64);
  uint32_t type = 0;
  uint32_t size = 0;
  if (platform().registryRead(kPreferenceKeyPath, kPreferenceValueName, bytes.data(),
                              static_cast<uint32_t>(bytes.size()), &type, &size) != RegistryRead::Read) {
    return {};
  }
  bytes.resize(size);
  return bytes;
}

EditionSettings storedSlot() {
  EditionSettings slot{};
  const Bytes bytes = storedRecord();
  if (bytes.size() >= kRecordSize) std::memcpy(&slot, bytes.data() + editionSlotOffset(kEdition), sizeof slot);
  return slot;
}

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

class OptionsDialogEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editionBefore_ = editionIndex();
    setEditionIndex(kEdition);
    prepareEngine();
    // A fresh record of defaults in the stand-in's registry.
    Bytes defaults(kRecordSize, 0);
    initPreferenceDefaults(reinterpret_cast<PreferenceRecord*>(defaults.data()));
    ASSERT_TRUE(platform().registryWrite(kPreferenceKeyPath, kPreferenceValueName, kRegistryBinary, defaults.data(),
                                         kRecordSize));
    PlayerStateInitMessage init = {};
    ASSERT_EQ(visualPluginHandler(msg::kInit, &init, nullptr), 0);
    state = static_cast<VisualizerState*>(init.refCon);
    ASSERT_EQ(show(), 0);
    ASSERT_TRUE(engineIsLive(state->engineContext));
  }
  void TearDown() override {
    if (state) {
      EXPECT_EQ(visualPluginHandler(msg::kCleanup, nullptr, state), 0);
    }
    EXPECT_EQ(memory.live(), 0);
    EXPECT_EQ(dialog.errors(), std::vector<std::string>{});
    setEditionIndex(editionBefore_);
    prepareEngine();
  }
  int32_t send(uint32_t code, void* message = nullptr) { return visualPluginHandler(code, message, state); }
  // A new plug-in state shown over `stored`, with no write counted yet.
  void restartOver(const test::RegistryValue& stored) {
    if (state) {
      ASSERT_EQ(send(msg::kCleanup), 0);
    }
    registry.registry[kValue] = stored;
    registry.writes = 0;
    PlayerStateInitMessage init = {};
    ASSERT_EQ(visualPluginHandler(msg::kInit, &init, nullptr), 0);
    state = static_cast<VisualizerState*>(init.refCon);
    ASSERT_EQ(show(), 0);
    ASSERT_TRUE(engineIsLive(state->engineContext));
  }
  void pressKey(char key) {
    PlayerEventRecord event = {{3, 0}, {static_cast<uint8_t>(key), 0, 0, 0}};
    PlayerEventMessage message = {&event};
    EXPECT_EQ(send(msg::kEvent, &message), -4);
  }
  int32_t show() {
    PlayerWindowMessage shown = {&window, 0, 0, 60, 80};
    return send(msg::kShow, &shown);
  }
  int32_t configure(std::function<void(ScriptedDialog&)> script) {
    dialog.script = std::move(script);
    return send(msg::kConfigure);
  }
  EditionSettings& slot() { return *state->engineContext->editionSlot; }

  test::FakePlatform registry{test::FakePlatform::RegistryOnly};
  test::CountingAllocator memory;
  StandinWindow window{80, 60};
  ScriptedDialog dialog{test::optionsDialogLayout()};
  VisualizerState* state = nullptr;

 private:
  int32_t editionBefore_ = 0;
};

TEST_F(OptionsDialogEngineTest, ChangesReachTheEngineAtOnceAndOkStoresThem) {
  EXPECT_EQ(configure([this](ScriptedDialog& d) {
              // The machine's TrueType faces, each once; none vertical.
              const std::vector<std::string> faces = d.items(kFontList);
              std::vector<std::string> names;
              for (const std::string& face : faces) names.push_back(lowered(face));
              std::sort(names.begin(), names.end());
              EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
              for (const std::string& face : faces) EXPECT_NE(face[0], '@') << face;
              EXPECT_EQ(std::count(faces.begin(), faces.end(), "DejaVu Sans"), 1);
              EXPECT_EQ(std::count(faces.begin(), faces.end(), "VL Gothic"), 1);
              EXPECT_EQ(d.selection(kFontList), -1);  // the default face is not installed here
              EXPECT_EQ(d.text(kVersionLine), "- zavino -  version 3.0  ");

              // A new face: stored, the song font rebuilt with it, the song information started again.
              EngineContext* context = state->engineContext;
              context->songInfoStamp = -1.0f;
              ASSERT_TRUE(d.chooseText(kFontList, "DejaVu Sans"));
              EXPECT_STREQ(slot().faceName, "DejaVu Sans");
              ASSERT_NE(context->songFont, nullptr);
              EXPECT_STREQ(context->songFont->faceName, "DejaVu Sans");
              EXPECT_EQ(context->songInfoStamp, context->simTime);
              EXPECT_EQ(context->changed, 1);

              d.choose(kBackgroundPolicyList, 3);
              EXPECT_EQ(slot().backgroundPolicy, 3);
              d.click(kShowLogoBox);
              EXPECT_EQ(slot().showLogoAtStart, 0);
              d.click(kShowLogoBox);
              EXPECT_EQ(slot().showLogoAtStart, 1);
              // Always show on: the song information starts again too.
              context->songInfoStamp = -1.0f;
              d.click(kAlwaysShowInfoBox);
              EXPECT_EQ(slot().alwaysShowInfo, 1);
              EXPECT_EQ(context->songInfoStamp, context->simTime);
              d.click(kOkButton);
            }),
            0);
  EditionSettings expected{};
  writeEditionDefaults(&expected, kEdition);
  std::memset(expected.faceName, 0, sizeof expected.faceName);
  std::strcpy(expected.faceName, "DejaVu Sans");
  expected.backgroundPolicy = 3;
  expected.alwaysShowInfo = 1;
  const EditionSettings stored = storedSlot();
  EXPECT_EQ(std::memcmp(&stored, &expected, sizeof stored), 0);
  EXPECT_STREQ(stored.faceName, "DejaVu Sans");

  // The next opening finds the stored face by its whole name, not the longer face it begins.
  const Bytes before = storedRecord();
  EXPECT_EQ(configure([this](ScriptedDialog& d) {
              ASSERT_GE(d.selection(kFontList), 0);
              EXPECT_EQ(d.items(kFontList)[static_cast<size_t>(d.selection(kFontList))], "DejaVu Sans");
              // A longer face, policies and a switch changed, then Cancel: everything as it was.
              ASSERT_TRUE(d.chooseText(kFontList, "DejaVu Sans Mono"));
              EXPECT_STREQ(state->engineContext->songFont->faceName, "DejaVu Sans Mono");
              d.choose(kColourPolicyList, 5);
              d.choose(kInfoStylePolicyList, 9);
              d.click(kAlwaysShowInfoBox);
              d.click(kCancelButton);
              EXPECT_STREQ(state->engineContext->songFont->faceName, "DejaVu Sans");
            }),
            0);
  EXPECT_EQ(storedRecord(), before);
}

// Cancel leaves the stored value as an untouched dialog does: over a value the showing could not
// use (its defaults shown), over a usable one, over one whose face name is empty; a key pressed
// while the dialog is open is still a change.
TEST_F(OptionsDialogEngineTest, CancelLeavesWhatAnUntouchedDialogLeaves) {
  Bytes usable(kRecordSize, 0);
  initPreferenceDefaults(reinterpret_cast<PreferenceRecord*>(usable.data()));
  EditionSettings& mine = reinterpret_cast<PreferenceRecord*>(usable.data())->slots[kEdition];
  std::strcpy(mine.faceName, "VL Gothic");
  mine.colourScheme = 7;
  Bytes noHeader = usable;
  noHeader[offsetof(PreferenceRecord, initialised)] ^= 1;
  Bytes emptyFace = usable;
  std::memset(reinterpret_cast<PreferenceRecord*>(emptyFace.data())->slots[kEdition].faceName, 0, kFaceNameSize);
  Bytes defaults(kRecordSize, 0);
  initPreferenceDefaults(reinterpret_cast<PreferenceRecord*>(defaults.data()));

  const struct {
    const char* name;
    test::RegistryValue stored;
    bool keyWhileOpen;
    int writes;
    test::RegistryValue after;
  } cases[] = {
      {"a text value", {kText, usable}, false, 0, {kText, usable}},
      {"no valid header", {kRegistryBinary, noHeader}, false, 0, {kRegistryBinary, noHeader}},
      {"a usable record", {kRegistryBinary, usable}, false, 0, {kRegistryBinary, usable}},
      {"an empty face name", {kRegistryBinary, emptyFace}, false, 0, {kRegistryBinary, emptyFace}},
      {"a usable record, a key while open", {kRegistryBinary, usable}, true, 1, {kRegistryBinary, usable}},
      {"a text value, a key while open", {kText, usable}, true, 1, {kRegistryBinary, defaults}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restartOver(c.stored);
    const EditionSettings opening = slot();
    const std::string openingFace = opening.faceName;
    ASSERT_EQ(configure([&](ScriptedDialog& d) {
                d.choose(kEffectPolicyList, (opening.effectPolicy + 1) % 10);
                d.choose(kViewpointPolicyList, (opening.viewpointPolicy + 4) % 10);
                d.click(kAlwaysShowInfoBox);
                ASSERT_TRUE(d.chooseText(kFontList, "DejaVu Sans"));
                EXPECT_STREQ(state->engineContext->songFont->faceName, "DejaVu Sans");
                if (c.keyWhileOpen) pressKey('F');
                d.click(kCancelButton);
              }),
              0);
    EditionSettings expected = opening;
    if (c.keyWhileOpen) expected.background = (expected.background + 1) % 6;
    EXPECT_EQ(std::memcmp(&slot(), &expected, sizeof expected), 0);
    // The song font in effect is the restored name's (the empty name too).
    ASSERT_NE(state->engineContext->songFont, nullptr);
    EXPECT_EQ(state->engineContext->songFont->faceName, openingFace);
    EXPECT_EQ(registry.writes, c.writes);
    ASSERT_EQ(send(msg::kHide), 0);
    EXPECT_EQ(registry.writes, c.writes);
    Bytes after = c.after.bytes;
    if (c.keyWhileOpen) {
      auto* record = reinterpret_cast<PreferenceRecord*>(after.data());
      record->slots[kEdition].background = expected.background;
    }
    EXPECT_EQ(registry.registry[kValue].type, c.after.type);
    EXPECT_EQ(registry.registry[kValue].bytes, after);
  }
}

// Messages that the player sends while the modal dialog is open: the dialog ends with the engine
// it works on, and nothing it receives afterwards reaches a setter (the sanitizers would see a
// setter writing into the freed block).
TEST_F(OptionsDialogEngineTest, EngineThatGoesAwayWhileTheDialogIsOpen) {
  const struct {
    const char* what;
    uint32_t code;
  } cases[] = {{"hidden", msg::kHide}, {"shown again", msg::kShow}, {"cleaned up", msg::kCleanup}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!state) {
      PlayerStateInitMessage init = {};
      ASSERT_EQ(visualPluginHandler(msg::kInit, &init, nullptr), 0);
      state = static_cast<VisualizerState*>(init.refCon);
    }
    if (!state->engineContext) {
      ASSERT_EQ(show(), 0);
    }
    EXPECT_EQ(configure([&](ScriptedDialog& d) {
                ASSERT_TRUE(d.chooseText(kFontList, "VL Gothic"));
                if (c.code == msg::kShow) {
                  EXPECT_EQ(show(), 0);
                } else {
                  EXPECT_EQ(send(c.code), 0);
                }
                EXPECT_FALSE(d.isOpen());
                d.choose(kBackgroundPolicyList, 4);
                d.click(kShowLogoBox);
                d.choose(kFontList, 0);
                d.click(kCancelButton);
              }),
              0);
    EXPECT_EQ(dialog.result(), 0);
    // The change made before the engine went away was saved with it; none after.
    const EditionSettings stored = storedSlot();
    EXPECT_STREQ(stored.faceName, "VL Gothic");
    EXPECT_NE(stored.backgroundPolicy, 4);
    EXPECT_EQ(stored.showLogoAtStart, 1);
    if (c.code == msg::kCleanup) {
      state = nullptr;  // freed once the options request returned
      EXPECT_EQ(memory.live(), 0);
    } else if (c.code == msg::kShow) {
      ASSERT_TRUE(engineIsLive(state->engineContext));
      EXPECT_STREQ(slot().faceName, "VL Gothic");
    } else {
      EXPECT_EQ(state->engineContext, nullptr);
    }
  }
}

// A second options request while the dialog is open opens nothing: the open dialog's values stay
// those Cancel restores.
TEST_F(OptionsDialogEngineTest, OneDialogAtATime) {
  const EditionSettings before = slot();
  EXPECT_EQ(configure([this](ScriptedDialog& d) {
              d.choose(kEffectPolicyList, 6);
              EXPECT_EQ(send(msg::kConfigure), 0);
              EXPECT_TRUE(d.isOpen());
              d.click(kCancelButton);
            }),
            0);
  EXPECT_EQ(dialog.runs(), 1);
  EXPECT_EQ(slot().effectPolicy, before.effectPolicy);
  // And the next request opens it again.
  EXPECT_EQ(configure([](ScriptedDialog& d) { d.click(kOkButton); }), 0);
  EXPECT_EQ(dialog.runs(), 2);
}

}  // namespace
}  // namespace mb

#endif  // _WIN32
