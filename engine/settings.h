// Settings, song information and change policies: the apply functions that put the current
// selections on screen through the display layers, the logo, help and overlay layer commands,
// switchSettings and engine command 1.
#pragma once

#include "base/types.h"

namespace mb {

struct EngineContext;

// The five switchable settings, in the order of the overlay codes, the policies and switchSettings.
enum class SettingCategory : int32_t { Background = 0, ColourScheme = 1, Effect = 2, Viewpoint = 3, InfoStyle = 4 };
constexpr int32_t kSettingCategoryCount = 5;

// 0 fixed, 1..7 the policy timers (30 s, 1, 2, 3, 4, 5, 10 min), 8 at random, 9 at every song.
using SwitchPolicy = int32_t;
constexpr SwitchPolicy kPolicyFixed = 0;
constexpr SwitchPolicy kPolicy30Seconds = 1;
constexpr SwitchPolicy kPolicy10Minutes = 7;
constexpr SwitchPolicy kPolicyRandom = 8;
constexpr SwitchPolicy kPolicySongChange = 9;

// The record of engine command 1, built by the host; text pointers are never null.
struct SongInfo {
  const char* trackName;
  const char* fileName;
  const char* artist;
  const char* album;
  const char* genre;
  const char* kind;
  const char* comments;
  int32_t trackNumber;
  int32_t trackCount;
  int32_t totalTimeMs;
  int32_t startTimeMs;
  int32_t stopTimeMs;
  int32_t bitRate;
  int32_t sampleRate;
  const char* streamTitle;
  const char* streamURL;
  const char* streamMessage;
};

// The category's letter (B, T, P, L, I), its current value in the context and its stored policy.
char categoryLetter(SettingCategory category);
int32_t* currentSetting(EngineContext* context, SettingCategory category);
SwitchPolicy categoryPolicy(EngineContext* context, SettingCategory category);

// The apply functions put a current value on screen and write its overlay code first.
// Background: a 120-tick cross-fade on layer 1; one already shown drops a request still waiting.
void applyBackground(EngineContext* context);
// Scheme 0, then the current scheme when it is not 0.
void applyColourScheme(EngineContext* context);
// Sent to the edition visual once it fades in; before that it becomes layer 3's fade-in value.
void applyEffect(EngineContext* context);
// A new draw variant cross-fades the edition visual with itself.
void applyViewpoint(EngineContext* context);
// Re-arms the 25-second timer; the style on screen starts again with the current song (a leaving
// one fades back in from its level), another style is cross-faded in.
void applySongInfoStyle(EngineContext* context);
void applySongFont(EngineContext* context);
void applySetting(EngineContext* context, SettingCategory category);
// Starts the logo, or restarts the one on screen (a leaving one fades back in); re-arms its timer.
void showLogo(EngineContext* context);
// setMode on the help panel (HelpMode; show arms its timer) and on the settings overlay (OsdMode;
// show arms its timer, prompt changed and entry ended arm the entry and highlight timers).
void sendHelpMode(EngineContext* context, int32_t mode);
void sendOsdMode(EngineContext* context, int32_t mode);
// Re-picks every setting whose policy is `policy`, after giving each one with the random policy
// its one-in-ten chance. The stored selections do not change.
void switchSettings(EngineContext* context, int32_t policy);
// Engine command 1, after the advance. Does nothing without a context or a record.
void takeSongInfo(EngineContext* context, const SongInfo* info);

}  // namespace mb
