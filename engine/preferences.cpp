#include "engine/preferences.h"

#include <cstring>

#include "engine/text.h"

namespace mb {

namespace {

// "ＭＳ Ｐゴシック" in Shift-JIS.
constexpr char kDefaultFaceName[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

struct EditionDefaults {
  int32_t background, effect, viewpoint, infoStyle, colourScheme;
  int32_t backgroundPolicy, colourPolicy, effectPolicy, viewpointPolicy, infoStylePolicy;
  int32_t alwaysShowInfo, showLogoAtStart;
};

constexpr EditionDefaults kEditionDefaults[kEditionCount] = {
    // B  P  L  I   T  pB pT pP pL pI always logo
    {1, 8, 0, 8, 1, 0, 2, 1, 2, 0, 0, 1},  {5, 0, 0, 2, 11, 1, 2, 1, 3, 0, 0, 1}, {1, 0, 0, 5, 2, 2, 2, 0, 1, 0, 0, 1},
    {2, 5, 0, 1, 1, 3, 2, 1, 2, 0, 0, 1},  {1, 0, 0, 4, 1, 0, 0, 2, 0, 9, 1, 1},  {1, 1, 0, 6, 9, 3, 2, 1, 2, 0, 0, 1},
    {1, 0, 0, 0, 12, 2, 1, 1, 2, 9, 0, 1}, {2, 0, 0, 2, 0, 0, 2, 1, 2, 0, 0, 1},
};

int32_t clampEdition(int32_t edition) { return edition >= 0 && edition < kEditionCount ? edition : 0; }

// value when it lies in 0..max, otherwise fallback (itself kept within 0..max).
bool keepInRange(int32_t* value, int32_t max, int32_t fallback) {
  if (*value >= 0 && *value <= max) return false;
  *value = fallback >= 0 && fallback <= max ? fallback : 0;
  return true;
}

}  // namespace

EditionSettings* editionSettings(PreferenceRecord* record, int32_t edition) {
  return &record->slots[clampEdition(edition)];
}

void writeEditionDefaults(EditionSettings* slot, int32_t edition) {
  const EditionDefaults& d = kEditionDefaults[clampEdition(edition)];
  // The whole field is cleared first, so no tail of an earlier name survives behind the new one.
  std::memset(slot->faceName, 0, sizeof slot->faceName);
  std::memcpy(slot->faceName, kDefaultFaceName, sizeof kDefaultFaceName - 1);
  slot->background = d.background;
  slot->effect = d.effect;
  slot->viewpoint = d.viewpoint;
  slot->infoStyle = d.infoStyle;
  slot->colourScheme = d.colourScheme;
  slot->backgroundPolicy = d.backgroundPolicy;
  slot->colourPolicy = d.colourPolicy;
  slot->effectPolicy = d.effectPolicy;
  slot->viewpointPolicy = d.viewpointPolicy;
  slot->infoStylePolicy = d.infoStylePolicy;
  slot->alwaysShowInfo = d.alwaysShowInfo;
  slot->showLogoAtStart = d.showLogoAtStart;
}

bool initPreferenceDefaults(PreferenceRecord* record) {
  if (record->initialised == kPreferenceInitialised) return false;
  record->magic = kPreferenceMagic;
  record->version = kPreferenceVersion;
  record->initialised = kPreferenceInitialised;
  record->zeroWord = kPreferenceZeroWord;
  record->reserved16 = 0;
  for (int32_t e = 0; e < kEditionCount; ++e) writeEditionDefaults(&record->slots[e], e);
  return true;
}

bool validateEditionSettings(EditionSettings* slot, int32_t edition, int32_t maxMode, int32_t maxDrawVariant) {
  const EditionDefaults& d = kEditionDefaults[clampEdition(edition)];
  bool changed = false;
  changed |= keepInRange(&slot->background, kMaxBackground, d.background);
  changed |= keepInRange(&slot->colourScheme, kMaxColourScheme, d.colourScheme);
  changed |= keepInRange(&slot->infoStyle, kMaxInfoStyle, d.infoStyle);
  changed |= keepInRange(&slot->effect, maxMode, d.effect);
  changed |= keepInRange(&slot->viewpoint, maxDrawVariant, d.viewpoint);
  if (slot->faceName[kFaceNameSize - 1] != '\0') {
    slot->faceName[kFaceNameSize - 1] = '\0';
    changed = true;
  }
  return changed;
}

namespace {
PreferenceApplyHooks gApplyHooks{};
}  // namespace

void setPreferenceApplyHooks(const PreferenceApplyHooks& hooks) { gApplyHooks = hooks; }

}  // namespace mb
