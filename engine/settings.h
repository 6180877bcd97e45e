// Settings, song information and change policies: the apply functions that put the current
// selections on screen through the display layers, the logo, help and overlay layer commands,
// switchSettings and engine command 1.
#pragma once

#include "engine/types.h"

namespace mb {

struct EngineContext;

enum class SettingCategory : int32_t { Background = 0, ColourScheme = 1, Effect = 2, Viewpoint = 3, InfoStyle = 4 };

// 0 fixed, 1..7 the policy timers (30 s, 1, 2, 3, 4, 5, 10 min), 8 at random, 9 at every song.
using SwitchPolicy = int32_t;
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

void applyBackground(EngineContext* context);
void applyColourScheme(EngineContext* context);
void applyEffect(EngineContext* context);
void applyViewpoint(EngineContext* context);
void applySongInfoStyle(EngineContext* context);
void applySongFont(EngineContext* context);
void showLogo(EngineContext* context);
void sendHelpMode(EngineContext* context, int32_t mode);
void sendOsdMode(EngineContext* context, int32_t mode);
void switchSettings(EngineContext* context, int32_t policy);
// Engine command 1, after the advance.
void takeSongInfo(EngineContext* context, const SongInfo* info);

}  // namespace mb
