#include "engine/tick.h"

#include "base/profile_marks.h"
#include "engine/audio_levels.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "engine/layers.h"
#include "engine/preferences.h"
#include "engine/settings.h"
#include "engine/visual_class.h"

namespace mb {

namespace {

PolicySwitch gPolicySwitch = switchSettings;

bool due(float stamp, float period, float simTime) { return stamp != 0.0f && stamp + period <= simTime; }

// The logo and song-information timers send content that is on its way in or shown to fade out.
void requestFadeOut(DisplayLayer* layer) {
  if (layer->state == LayerState::Waiting || layer->state == LayerState::FadingIn ||
      layer->state == LayerState::Shown) {
    layer->state = LayerState::FadeOutRequested;
  }
}

static_assert(kPolicy30Seconds == 1 && kPolicy10Minutes == kPolicyTimerCount, "timer i fires policy i + 1");

// The seven policy timers: 30 s always examined, 60 s only when it fired, 2 to 5 min only when
// the 60 s one fired, 10 min only when the 5 min one fired. Each re-arms when it fires.
void runPolicyTimers(EngineContext* context) {
  float* stamps = context->policyStamps;
  const float now = context->simTime;
  auto fire = [&](int32_t timer) {
    if (!due(stamps[timer], kPolicyPeriods[timer], now)) return false;
    gPolicySwitch(context, timer + 1);
    stamps[timer] = context->simTime;
    return true;
  };
  if (!fire(0)) return;
  if (!fire(1)) return;
  bool fiveMinutes = false;
  for (int32_t timer = 2; timer <= 5; ++timer) fiveMinutes = fire(timer);
  if (fiveMinutes) fire(6);
}

void runTimers(EngineContext* context) {
  const float now = context->simTime;
  if (due(context->logoStamp, kLogoPeriod, now)) {
    requestFadeOut(&context->layers[kLogoLayer]);
    context->logoStamp = 0.0f;
  }
  if (!getAlwaysShowInfo(context) && due(context->songInfoStamp, kSongInfoPeriod, now)) {
    requestFadeOut(&context->layers[kSongInfoLayer]);
    context->songInfoStamp = 0.0f;
  }
  if (due(context->inputStamp, kDigitEntryPeriod, now)) {
    sendOsdMode(context, kOsdEntryEnded);
    context->inputStamp = 0.0f;
    context->osdText.inputTarget = 0;
  }
  if (due(context->highlightStamp, kHighlightPeriod, now)) {
    context->osdText.highlight = kNoHighlight;
    sendOsdMode(context, kOsdCodesChanged);
    context->highlightStamp = 0.0f;
  }
  if (due(context->osdStamp, kSettingsOsdPeriod, now)) {
    sendOsdMode(context, kOsdHide);
    context->osdStamp = 0.0f;
  }
  runPolicyTimers(context);
  if (due(context->helpStamp, kHelpPeriod, now)) sendHelpMode(context, kHelpHide);
}

}  // namespace

void setPolicySwitch(PolicySwitch policySwitch) { gPolicySwitch = policySwitch ? policySwitch : switchSettings; }

void runTick(EngineContext* context) {
  setProfileMark(kMarkTickStart);
  countLayers(context);
  promoteLayerRequests(context);
  runLayerStateMachines(context);
  for (ClassEntry& entry : context->classes) {
    if (entry.users != 0) classStep(&entry);
  }
  stepColourAnimators(context->colourAnimators);
  decayAudioLevels(&context->levels);
  runTimers(context);
  context->simTime += context->tickLength;
  context->tickCount += 1;
  setProfileMark(kMarkTickEnd);
}

void advanceTicks(EngineContext* context, float now) {
  if (!engineIsLive(context)) return;
  for (int32_t count = 0; count < kMaxTicksPerAdvance && now > context->simTime; ++count) runTick(context);
}

}  // namespace mb
