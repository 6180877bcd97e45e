// The options dialog: the modal dialog, opened by the player's options request, in which the user
// picks the song-information font, the change policy of each setting and two switches. Every
// change goes to the live engine at once through the preference setters; Cancel puts back what was
// in force when the dialog opened; OK only closes it. The dialog template (resource 101, with its
// banner bitmap 103) is part of the plug-in library; this is its logic, free of the platform,
// over the controls the platform's dialog hands it.
#pragma once

#include <cstdint>

#include "base/platform.h"
#include "engine/context.h"
#include "engine/preferences.h"

namespace mb {

// Resources of the plug-in library.
inline constexpr int32_t kOptionsDialogResource = 101;
inline constexpr int32_t kBannerBitmapResource = 103;

// Control ids of the dialog template.
inline constexpr int32_t kOkButton = 1;
inline constexpr int32_t kCancelButton = 2;
inline constexpr int32_t kBannerPicture = 104;
inline constexpr int32_t kVersionLine = 1000;
inline constexpr int32_t kFontList = 1010;
inline constexpr int32_t kInfoStylePolicyList = 1011;
inline constexpr int32_t kEffectPolicyList = 1012;
inline constexpr int32_t kColourPolicyList = 1013;
inline constexpr int32_t kBackgroundPolicyList = 1014;
inline constexpr int32_t kViewpointPolicyList = 1015;
inline constexpr int32_t kAlwaysShowInfoBox = 1020;
inline constexpr int32_t kShowLogoBox = 1021;

// The seven values the dialog shows besides the face, in this order (the order Cancel restores).
inline constexpr int32_t kDialogValueCount = 7;
inline constexpr int32_t kDialogValueControls[kDialogValueCount] = {
    kInfoStylePolicyList, kEffectPolicyList,  kColourPolicyList, kBackgroundPolicyList,
    kViewpointPolicyList, kAlwaysShowInfoBox, kShowLogoBox};

// The values in force when the dialog opened.
struct DialogSnapshot {
  char faceName[256];
  int32_t values[kDialogValueCount];  // policies I, P, T, B, L; always show the song information; show the logo
};

// The preference accessors the dialog calls, as one table so that tests can record the calls.
struct DialogAccessors {
  const char* (*getSongFontName)(EngineContext* context);
  void (*setSongFontName)(EngineContext* context, const char* face);
  int32_t (*get[kDialogValueCount])(EngineContext* context);  // in the order of DialogSnapshot::values
  void (*set[kDialogValueCount])(EngineContext* context, int32_t value);
  // The slot and its change marks at opening, and Cancel's return to them after its setters, so
  // that a Cancel leaves what an untouched dialog leaves (markPreferences, returnToMark). A table
  // without them only calls the setters.
  PreferenceMark (*mark)(EngineContext* context);
  void (*returnToMark)(EngineContext* context, const PreferenceMark& mark);
};
// Replaces the accessors in use (the engine's, engine/preferences.h); null restores the engine's.
// The table must outlive its use.
void setDialogAccessors(const DialogAccessors* accessors);

// The ten change-policy texts, in policy order 0 to 9. Shift-JIS bytes, written out so that no
// editor's code page can change them: fixed; change at random every 30 s, 1, 2, 3, 4, 5 or 10 min;
// change at random intervals; change at random when the song changes.
inline constexpr int32_t kPolicyTextCount = 10;
inline constexpr const char* kPolicyTexts[kPolicyTextCount] = {
    "\x8C\xC5\x92\xE8",
    "\x82\x52\x82\x4F\x95\x62\x8A\xD4\x8A\x75\x82\xC5\x83\x89\x83\x93\x83\x5F\x83\x80\x82\xC9\x90\xD8\x82\xE8\x91"
    "\xD6\x82\xA6",
    "\x82\x50\x95\xAA\x8A\xD4\x8A\x75\x82\xC5\x83\x89\x83\x93\x83\x5F\x83\x80\x82\xC9\x90\xD8\x82\xE8\x91\xD6\x82\xA6",
    "\x82\x51\x95\xAA\x8A\xD4\x8A\x75\x82\xC5\x83\x89\x83\x93\x83\x5F\x83\x80\x82\xC9\x90\xD8\x82\xE8\x91\xD6\x82\xA6",
    "\x82\x52\x95\xAA\x8A\xD4\x8A\x75\x82\xC5\x83\x89\x83\x93\x83\x5F\x83\x80\x82\xC9\x90\xD8\x82\xE8\x91\xD6\x82\xA6",
    "\x82\x53\x95\xAA\x8A\xD4\x8A\x75\x82\xC5\x83\x89\x83\x93\x83\x5F\x83\x80\x82\xC9\x90\xD8\x82\xE8\x91\xD6\x82\xA6",
    "\x82\x54\x95\xAA\x8A\xD4\x8A\x75\x82\xC5\x83\x89\x83\x93\x83\x5F\x83\x80\x82\xC9\x90\xD8\x82\xE8\x91\xD6\x82\xA6",
    "\x82\x50\x82\x4F\x95\xAA\x8A\xD4\x8A\x75\x82\xC5\x83\x89\x83\x93\x83\x5F\x83\x80\x82\xC9\x90\xD8\x82\xE8\x91"
    "\xD6\x82\xA6",
    "\x83\x89\x83\x93\x83\x5F\x83\x80\x8A\xD4\x8A\x75\x82\xC5\x90\xD8\x82\xE8\x91\xD6\x82\xA6",
    "\x8B\xC8\x82\xAA\x95\xCF\x82\xED\x82\xE9\x8E\x9E\x82\xC9\x83\x89\x83\x93\x83\x5F\x83\x80\x82\xC9\x90\xD8\x82"
    "\xE8\x91\xD6\x82\xA6",
};

// Runs the dialog modally on context, owned by the player's window; the dialog's result (1 OK,
// 2 Cancel), or -1 when it could not be opened.
int32_t runOptionsDialog(void* module, WindowHandle owner, EngineContext* context);

// Called before context goes away: when the open dialog works on it, the dialog ends and loses
// the context, so that nothing the dialog still receives reaches a setter.
void endOptionsDialog(EngineContext* context);

}  // namespace mb
