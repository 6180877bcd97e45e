// A live engine context for the settings and key tests, built by engineInit over recording classes
// at every index but 18; the edition slot holds edition 2's defaults, changed as a test asks.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/text.h"
#include "engine/context.h"
#include "engine/engine.h"
#include "engine/keys.h"
#include "engine/layers.h"
#include "engine/preferences.h"
#include "engine/settings.h"
#include "engine/tick.h"
#include "engine/visual_class.h"
#include "tests/engine/engine_fixture.h"

namespace mb::test {

class SettingsTest : public EngineTest {
 protected:
  // The edition visual of the fixture: effects 0..9, viewpoints 0..3.
  static constexpr int32_t kEffectMax = 9;
  static constexpr int32_t kViewpointMax = 3;

  void SetUp() override {
    EngineTest::SetUp();
    installSettingsClasses();
    start([](EditionSettings*) {});
  }

  // A fresh context whose slot `edit` changed before engineInit read it.
  template <typename Edit>
  void start(Edit edit) {
    if (block_) engineFree(block_->context());
    callLog().clear();
    computeElementPoolTotals();
    block_ = std::make_unique<EngineBlock>();
    initPreferenceDefaults(block_->record());
    edit(slot());
    live_ = engineInit(block_->context(), block_->record(), 1.0f, 1234);
    ASSERT_TRUE(live_);
    ctx()->changed = 0;
  }

  EditionSettings* slot() { return editionSettings(block_->record(), editionIndex()); }

  // Runs whole ticks of simulation time.
  void ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) runTick(ctx());
  }
  void seconds(float s) { ticks(static_cast<int32_t>(s / kTickLength + 0.5f)); }

  // Keys through engineKey at the current simulation time (no tick runs in between).
  void keys(const std::string& text) {
    for (char k : text) engineKey(ctx(), ctx()->simTime - kTickLength, static_cast<uint8_t>(k));
  }

  // The setMode values the class at `index` received since the log was cleared, as digits.
  static std::string modesOf(int32_t index) {
    std::string out;
    for (const Call& call : callsOf(index, Op::SetMode)) out += std::to_string(call.value);
    return out;
  }

 private:
  void installSettingsClasses() {
    RecordingOptions edition;
    edition.maxDrawVariant = kViewpointMax;
    edition.maxMode = kEffectMax;
    installRecordingClass(kEditionVisualClass, edition);
    RecordingOptions style;
    style.maxDrawVariant = 0;
    style.maxMode = 2;
    for (int32_t i = 0; i < kSongInfoStyleCount; ++i) installRecordingClass(kFirstSongInfoClass + i, style);
  }
};

}  // namespace mb::test
