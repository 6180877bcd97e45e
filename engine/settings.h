// The five switchable settings, their change policies, the apply functions that put a current value
// on screen through the display layers, the layer commands for the logo, help panel and settings
// overlay, and engine command 1 (song information).
#pragma once

#include "engine/types.h"

namespace mb {

struct EngineContext;

// The switchable settings, in the order of the overlay codes, the policies and switchSettings.
enum SettingCategory : int32_t {
  kBackground = 0,    // B: class index 0..5
  kColourScheme = 1,  // T: 0..12
  kEffect = 2,        // P: the edition visual's setMode value
  kViewpoint = 3,     // L: the edition visual's draw variant
  kInfoStyle = 4,     // I: song-information style, class index 7 + I
};
constexpr int32_t kSettingCategoryCount = 5;

// When a setting is re-picked at random (one per category in the edition slot).
enum SwitchPolicy : int32_t {
  kPolicyFixed = 0,
  kPolicy30Seconds = 1,  // policy timers 1..7
  kPolicy1Minute = 2,
  kPolicy2Minutes = 3,
  kPolicy3Minutes = 4,
  kPolicy4Minutes = 5,
  kPolicy5Minutes = 6,
  kPolicy10Minutes = 7,
  kPolicyRandom = 8,    // a one-in-ten chance at every switchSettings call
  kPolicyWithSong = 9,  // at every song change
};

// The record of engine command 1, built by the host. The text pointers point at the host's own
// NUL-terminated fields, which outlive the engine context.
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

// The category's letter (B, T, P, L, I) and its current value in the context.
char categoryLetter(int32_t category);
int32_t* currentSetting(EngineContext* context, int32_t category);

void applyBackground(EngineContext* context);
void applyColourScheme(EngineContext* context);
void applyEffect(EngineContext* context);
void applyViewpoint(EngineContext* context);
void applySongInfoStyle(EngineContext* context);
void applySongFont(EngineContext* context);
void applySetting(EngineContext* context, int32_t category);

void showLogo(EngineContext* context);
void sendHelpMode(EngineContext* context, int32_t mode);
void sendOsdMode(EngineContext* context, int32_t mode);

// Re-picks the settings whose policy is `policy` (and tries those with the random policy).
void switchSettings(EngineContext* context, int32_t policy);

// Engine command 1, after the advance. Does nothing without a context or record.
void songInfoCommand(EngineContext* context, const SongInfo* info);

}  // namespace mb
