#include "engine/settings.h"

#include "base/math_tables.h"
#include "engine/class_modes.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "engine/host_services.h"
#include "engine/keys.h"
#include "engine/layers.h"
#include "engine/preferences.h"
#include "engine/visual_class.h"

namespace mb {

namespace {

constexpr int32_t kCrossFadeTicks = 120;  // background and viewpoint cross-fades
constexpr int32_t kSongInfoFadeIn = 39;
constexpr int32_t kSongInfoFadeOut = 119;
constexpr int32_t kLogoFadeOut = 239;
constexpr float kRandomPolicyChance = 0.1f;  // a setting with the random policy changes one call in ten

constexpr char kLetters[kSettingCategoryCount] = {'B', 'T', 'P', 'L', 'I'};

int32_t index(SettingCategory category) { return static_cast<int32_t>(category); }

void writeCode(EngineContext* context, SettingCategory category) {
  writeOsdCode(&context->osdText, *currentSetting(context, category), categoryLetter(category),
               kOsdCodeLength * index(category));
}

bool inRange(int32_t value, int32_t maximum) { return value >= 0 && value <= maximum; }

bool isLeaving(LayerState state) {
  return state == LayerState::FadeOutRequested || state == LayerState::Holding || state == LayerState::FadingOut;
}

// A layer that is leaving turns back: it fades in again from where it is, at its own fade-in rate,
// so the content the class is about to build is not freed by the gone value a moment later.
void bringBack(DisplayLayer* layer) {
  layer->state = LayerState::FadingIn;
  if (layer->fadeIn > 0) {
    layer->levelStep = 1.0f / static_cast<float>(layer->fadeIn);
    layer->countdown = static_cast<int32_t>((1.0f - layer->level) * static_cast<float>(layer->fadeIn));
  } else {
    layer->levelStep = 0.0f;
    layer->countdown = 0;
  }
}

void repick(EngineContext* context, SettingCategory category) {
  int32_t* value = currentSetting(context, category);
  *value = randomIndexExcept(0, context->osdText.maxima[index(category)] + 1, *value);
  applySetting(context, category);
  sendOsdMode(context, kOsdCodesChanged);
}

}  // namespace

char categoryLetter(SettingCategory category) {
  const int32_t i = index(category);
  return inRange(i, kSettingCategoryCount - 1) ? kLetters[i] : '?';
}

int32_t* currentSetting(EngineContext* context, SettingCategory category) {
  switch (category) {
    case SettingCategory::Background:
      return &context->currentBackground;
    case SettingCategory::ColourScheme:
      return &context->currentColourScheme;
    case SettingCategory::Effect:
      return &context->currentEffect;
    case SettingCategory::Viewpoint:
      return &context->currentViewpoint;
    case SettingCategory::InfoStyle:
      break;
  }
  return &context->currentInfoStyle;
}

SwitchPolicy categoryPolicy(EngineContext* context, SettingCategory category) {
  switch (category) {
    case SettingCategory::Background:
      return getBackgroundPolicy(context);
    case SettingCategory::ColourScheme:
      return getColourPolicy(context);
    case SettingCategory::Effect:
      return getEffectPolicy(context);
    case SettingCategory::Viewpoint:
      return getViewpointPolicy(context);
    case SettingCategory::InfoStyle:
      break;
  }
  return getInfoStylePolicy(context);
}

void applyBackground(EngineContext* context) {
  writeCode(context, SettingCategory::Background);
  const int32_t b = context->currentBackground;
  if (!inRange(b, kBackgroundCount - 1)) return;
  DisplayLayer* layer = &context->layers[kBackgroundLayer];
  ClassEntry* entry = &context->classes[kFirstBackgroundClass + b];
  if (layer->entry == entry && layer->variant == 0) {
    // Already on screen: a request for another background still waiting behind the outgoing
    // layer would replace it later, so it is dropped.
    layer->request.entry = nullptr;
    return;
  }
  queueLayerRequest(layer, {entry, 0, 0, kCrossFadeTicks, 0, kCrossFadeTicks, kNoMode, kNoMode, kNoMode, kNoMode});
}

void applyColourScheme(EngineContext* context) {
  writeCode(context, SettingCategory::ColourScheme);
  runColourSchemeSelection(context->colourAnimators, context->currentColourScheme);
}

void applyEffect(EngineContext* context) {
  writeCode(context, SettingCategory::Effect);
  DisplayLayer* layer = &context->layers[kEditionLayer];
  if (layer->state >= LayerState::FadingIn) {
    sendLayerMode(layer, context->currentEffect);
  } else if (layer->request.entry) {
    layer->request.fadeInMode = context->currentEffect;
  } else {
    layer->fadeInMode = context->currentEffect;
  }
}

void applyViewpoint(EngineContext* context) {
  writeCode(context, SettingCategory::Viewpoint);
  DisplayLayer* layer = &context->layers[kEditionLayer];
  const int32_t l = context->currentViewpoint;
  if (layer->request.entry) {
    layer->request.variant = l;
  } else if (layer->variant != l) {
    queueLayerRequest(layer, {&context->classes[kEditionVisualClass], l, 0, kCrossFadeTicks, 0, kCrossFadeTicks,
                              kNoMode, kNoMode, kNoMode, kNoMode});
  }
}

void applySongInfoStyle(EngineContext* context) {
  writeCode(context, SettingCategory::InfoStyle);
  context->songInfoStamp = context->simTime;
  const int32_t i = context->currentInfoStyle;
  if (!inRange(i, kSongInfoStyleCount - 1)) return;
  ClassEntry* style = &context->classes[kFirstSongInfoClass + i];
  DisplayLayer* layer = &context->layers[kSongInfoLayer];
  if (layer->request.entry == style) return;
  if (layer->entry == style && layer->state != LayerState::Idle) {
    layer->request.entry = nullptr;
    if (layer->state == LayerState::Waiting) {
      layer->fadeInMode = kShowCurrent;
    } else {
      if (isLeaving(layer->state)) bringBack(layer);
      sendLayerMode(layer, kShowCurrent);
    }
    return;
  }
  queueLayerRequest(layer, {style, 0, context->songInfoDelay, kSongInfoFadeIn, 0, kSongInfoFadeOut, kShowCurrent,
                            kNoMode, kLetLeave, kFreeAll});
  context->songInfoDelay = 0;
}

void applySongFont(EngineContext* context) {
  if (context->songFont) hostServices().destroySongFont(context->songFont);
  // Null when there is no font device context; the styles then draw no glyphs.
  context->songFont = hostServices().createSongFont(context->allocRoot, getSongFontName(context));
  applySongInfoStyle(context);
}

void applySetting(EngineContext* context, SettingCategory category) {
  switch (category) {
    case SettingCategory::Background:
      applyBackground(context);
      return;
    case SettingCategory::ColourScheme:
      applyColourScheme(context);
      return;
    case SettingCategory::Effect:
      applyEffect(context);
      return;
    case SettingCategory::Viewpoint:
      applyViewpoint(context);
      return;
    case SettingCategory::InfoStyle:
      applySongInfoStyle(context);
      return;
  }
}

void showLogo(EngineContext* context) {
  DisplayLayer* layer = &context->layers[kLogoLayer];
  if (layer->entry) {
    if (isLeaving(layer->state)) bringBack(layer);
    sendLayerMode(layer, kShowCurrent);
  } else {
    queueLayerRequest(layer, {&context->classes[kStartupLogoClass], 0, 0, 0, 0, kLogoFadeOut, kShowCurrent, kNoMode,
                              kNoMode, kFreeAll});
  }
  context->logoStamp = context->simTime;
}

void sendHelpMode(EngineContext* context, int32_t mode) {
  sendLayerMode(&context->layers[kHelpLayer], mode);
  if (mode == 0) context->helpStamp = context->simTime;
  if (mode == 1) context->helpStamp = 0.0f;
}

void sendOsdMode(EngineContext* context, int32_t mode) {
  sendLayerMode(&context->layers[kSettingsOsdLayer], mode);
  if (mode == 1) context->osdStamp = context->simTime;
  if (mode == 3 || mode == 4) {
    context->inputStamp = context->simTime;
    context->highlightStamp = context->simTime;
  }
}

void switchSettings(EngineContext* context, int32_t policy) {
  for (int32_t c = 0; c < kSettingCategoryCount; ++c) {
    const auto category = static_cast<SettingCategory>(c);
    if (categoryPolicy(context, category) == kPolicyRandom && randomChance(kRandomPolicyChance))
      repick(context, category);
  }
  // Only the timer and song policies name a moment; 0 (fixed) and 8 (random) never match here.
  const bool timed = (policy >= kPolicy30Seconds && policy <= kPolicy10Minutes) || policy == kPolicySongChange;
  if (!timed) return;
  for (int32_t c = 0; c < kSettingCategoryCount; ++c) {
    const auto category = static_cast<SettingCategory>(c);
    if (categoryPolicy(context, category) == policy) repick(context, category);
  }
}

void takeSongInfo(EngineContext* context, const SongInfo* info) {
  if (!context || !info) return;
  // The host's texts are never null; a null one is kept as an empty text so readers need no test.
  auto text = [](const char* t) { return t ? t : ""; };
  context->songName = text(info->trackName);
  context->songFileName = text(info->fileName);
  context->songArtist = text(info->artist);
  context->songAlbum = text(info->album);
  context->songGenre = text(info->genre);
  context->songKind = text(info->kind);
  context->songComments = text(info->comments);
  context->streamTitle = text(info->streamTitle);
  context->streamURL = text(info->streamURL);
  context->streamMessage = text(info->streamMessage);
  if (context->ignoreNextSongInfo) {
    context->ignoreNextSongInfo = 0;
    return;
  }
  if (!context->songName[0] && !context->streamTitle[0] && !context->songArtist[0]) {
    applySongInfoStyle(context);
    return;
  }
  switchSettings(context, kPolicySongChange);
  if (getInfoStylePolicy(context) != kPolicySongChange) applySongInfoStyle(context);
}

}  // namespace mb
