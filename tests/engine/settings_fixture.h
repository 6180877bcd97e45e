// A live engine context for the settings and key tests: every class index but 18 holds a recording
// class whose setMode calls are logged, the edition slot holds an edition's defaults, and the
// context starts the way engineInit starts the settings (initial layer requests, selections from
// the slot, the apply functions in their order).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/alloc_tree.h"
#include "engine/context.h"
#include "engine/keys.h"
#include "engine/layers.h"
#include "engine/preferences.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "engine/tick.h"
#include "engine/visual_class.h"

namespace mb::test {

struct ModeCall {
  int32_t classIndex;
  int32_t mode;
};

class SettingsTest : public ::testing::Test {
 protected:
  // The edition visual of the fixture: effects 0..9, viewpoints 0..3.
  static constexpr int32_t kEffectMax = 9;
  static constexpr int32_t kViewpointMax = 3;
  static constexpr float kStart = 1.0f;

  void SetUp() override { start(); }
  void TearDown() override { stop(); }

  // Builds the context; `edit` may change the freshly defaulted slot first.
  template <typename Edit>
  void restart(Edit edit, int32_t edition = 2) {
    stop();
    start(edition, edit);
  }

  void start(int32_t edition = 2) {
    start(edition, [](EditionSettings*) {});
  }

  template <typename Edit>
  void start(int32_t edition, Edit edit) {
    calls().clear();
    setEditionIndex(edition);
    for (int32_t i = 0; i < kClassCount; ++i) {
      classes_[i] = recordingClass(i);
      registerVisualClass(i, i == kEmptyClass ? nullptr : &classes_[i]);
    }
    record_ = PreferenceRecord{};
    initPreferenceDefaults(&record_);
    slot_ = editionSettings(&record_, edition);
    edit(slot_);

    context_ = new EngineContext{};
    EngineContext* c = context_;
    c->tickLength = kTickLength;
    c->startTime = kStart;
    c->simTime = kStart + kTickLength;
    c->preferences = &record_;
    c->editionSlot = slot_;
    c->allocRoot = allocNodeCreate();
    ASSERT_NE(c->allocRoot, nullptr);
    ASSERT_TRUE(createClassInstances(c));
    for (int32_t i = 0; i < kClassCount; ++i) {
      if (c->classes[i].instance) *static_cast<int32_t*>(c->classes[i].instance) = i;
    }
    for (float& stamp : c->policyStamps) stamp = c->simTime;
    c->ignoreNextSongInfo = 1;
    const bool logo = slot_->showLogoAtStart != 0;
    c->editionVisualDelay = logo ? 119 : 0;
    c->songInfoDelay = logo ? 200 : 40;
    c->layers[kBackgroundLayer].partner = &c->layers[kOutgoingBackgroundLayer];
    c->layers[kEditionLayer].partner = &c->layers[kOutgoingEditionLayer];
    c->layers[kSongInfoLayer].partner = &c->layers[kOutgoingSongInfoLayer];
    initOsdText(&c->osdText, kEffectMax, kViewpointMax);
    queueLayerRequest(&c->layers[kEditionLayer],
                      {&c->classes[kEditionVisualClass], 0, c->editionVisualDelay, 79, 0, 119, -1, -1, -1, -1});
    queueLayerRequest(&c->layers[kSettingsOsdLayer], {&c->classes[kSettingsOsdClass], 0, 0, 0, 0, 0, -1, -1, -1, -1});
    queueLayerRequest(&c->layers[kHelpLayer], {&c->classes[kHelpPanelClass], 0, 0, 0, 0, 0, -1, -1, -1, -1});
    c->currentColourScheme = slot_->colourScheme;
    c->currentBackground = slot_->background;
    c->currentEffect = slot_->effect;
    c->currentViewpoint = slot_->viewpoint;
    c->currentInfoStyle = slot_->infoStyle;
    if (logo) showLogo(c);
    applyColourScheme(c);
    applyBackground(c);
    applyEffect(c);
    applyViewpoint(c);
    applySongFont(c);
    applySongInfoStyle(c);
  }

  void stop() {
    if (context_) {
      allocNodeFree(context_->allocRoot);
      delete context_;
      context_ = nullptr;
    }
    for (int32_t i = 0; i < kClassCount; ++i) registerVisualClass(i, nullptr);
  }

  EngineContext* ctx() { return context_; }
  EditionSettings* slot() { return slot_; }
  DisplayLayer& layer(int32_t i) { return context_->layers[i]; }
  ClassEntry* entry(int32_t i) { return &context_->classes[i]; }

  // Runs whole ticks of simulation time.
  void ticks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) runTick(context_);
  }
  void seconds(float s) { ticks(static_cast<int32_t>(s / kTickLength + 0.5f)); }

  // Keys at the current simulation time (no tick runs in between).
  void keys(const std::string& text) {
    for (char k : text) engineKey(context_, context_->simTime - kTickLength, static_cast<uint8_t>(k));
  }

  // The setMode values class `index` received since the log was last cleared, as digits.
  static std::string modesOf(int32_t index) {
    std::string out;
    for (const ModeCall& call : calls()) {
      if (call.classIndex == index) out += std::to_string(call.mode);
    }
    return out;
  }

  static std::vector<ModeCall>& calls() {
    static std::vector<ModeCall> log;
    return log;
  }

 private:
  static VisualClass recordingClass(int32_t index) {
    VisualClass vc{};
    vc.instanceSize = sizeof(int32_t);
    vc.create = [](void*, EngineContext*, ElementQuota*, intptr_t) { return true; };
    vc.destroy = [](void*) {};
    vc.unused = [](void*) {};
    vc.step = [](void*) {};
    vc.prepareFrame = [](void*) {};
    vc.draw = [](void*, int32_t, float, float) {};
    vc.setMode = [](void* instance, int32_t mode) { calls().push_back({*static_cast<int32_t*>(instance), mode}); };
    if (index == kEditionVisualClass) {
      vc.maxDrawVariant = kViewpointMax;
      vc.maxMode = kEffectMax;
    } else if (index >= kFirstSongInfoClass && index < kFirstSongInfoClass + kSongInfoStyleCount) {
      vc.maxMode = 2;
    } else if (index == kSettingsOsdClass) {
      vc.maxMode = 6;
    } else if (index == kHelpPanelClass) {
      vc.maxMode = 1;
    } else if (index == kStartupLogoClass) {
      vc.maxMode = 2;
    }
    return vc;
  }

  VisualClass classes_[kClassCount]{};
  PreferenceRecord record_{};
  EditionSettings* slot_ = nullptr;
  EngineContext* context_ = nullptr;
};

}  // namespace mb::test
