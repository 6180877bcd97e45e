#include "engine/preferences.h"

#include <cstring>

#include "base/text.h"
#include "engine/context.h"
#include "engine/settings.h"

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

static_assert(kMaxSwitchPolicy == kPolicySongChange, "policies run 0..9");

// The bytes of each SlotField.
struct FieldBytes {
  uint16_t field;
  size_t offset, size;
};
constexpr FieldBytes kSlotFieldBytes[] = {
    {kFaceNameField, offsetof(EditionSettings, faceName), kFaceNameSize},
    {kBackgroundField, offsetof(EditionSettings, background), sizeof(int32_t)},
    {kEffectField, offsetof(EditionSettings, effect), sizeof(int32_t)},
    {kViewpointField, offsetof(EditionSettings, viewpoint), sizeof(int32_t)},
    {kInfoStyleField, offsetof(EditionSettings, infoStyle), sizeof(int32_t)},
    {kColourSchemeField, offsetof(EditionSettings, colourScheme), sizeof(int32_t)},
    {kBackgroundPolicyField, offsetof(EditionSettings, backgroundPolicy), sizeof(int32_t)},
    {kColourPolicyField, offsetof(EditionSettings, colourPolicy), sizeof(int32_t)},
    {kEffectPolicyField, offsetof(EditionSettings, effectPolicy), sizeof(int32_t)},
    {kViewpointPolicyField, offsetof(EditionSettings, viewpointPolicy), sizeof(int32_t)},
    {kInfoStylePolicyField, offsetof(EditionSettings, infoStylePolicy), sizeof(int32_t)},
    {kAlwaysShowInfoField, offsetof(EditionSettings, alwaysShowInfo), sizeof(int32_t)},
    {kShowLogoField, offsetof(EditionSettings, showLogoAtStart), sizeof(int32_t)},
};

// Every field has its row, once.
constexpr uint16_t fieldsInTable() {
  uint16_t fields = 0;
  for (const FieldBytes& f : kSlotFieldBytes) {
    if (fields & f.field) return 0;
    fields |= f.field;
  }
  return fields;
}
static_assert(fieldsInTable() == kAllSlotFields);

const uint8_t* bytesOf(const EditionSettings& slot) { return reinterpret_cast<const uint8_t*>(&slot); }

// The bit of the field at `offset`.
uint16_t fieldAt(size_t offset) {
  for (const FieldBytes& f : kSlotFieldBytes) {
    if (f.offset == offset) return f.field;
  }
  return 0;
}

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

size_t editionSlotOffset(int32_t edition) {
  return offsetof(PreferenceRecord, slots) + sizeof(EditionSettings) * static_cast<size_t>(clampEdition(edition));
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

uint16_t differingFields(const EditionSettings& a, const EditionSettings& b) {
  uint16_t fields = 0;
  for (const FieldBytes& f : kSlotFieldBytes) {
    if (std::memcmp(bytesOf(a) + f.offset, bytesOf(b) + f.offset, f.size) != 0) fields |= f.field;
  }
  return fields;
}

void copySlotFields(EditionSettings* to, const EditionSettings& from, uint16_t fields) {
  for (const FieldBytes& f : kSlotFieldBytes) {
    if (fields & f.field) std::memcpy(reinterpret_cast<uint8_t*>(to) + f.offset, bytesOf(from) + f.offset, f.size);
  }
}

bool validateEditionSettings(EditionSettings* slot, int32_t edition, int32_t maxMode, int32_t maxDrawVariant) {
  const EditionDefaults& d = kEditionDefaults[clampEdition(edition)];
  bool changed = false;
  changed |= keepInRange(&slot->background, kMaxBackground, d.background);
  changed |= keepInRange(&slot->colourScheme, kMaxColourScheme, d.colourScheme);
  changed |= keepInRange(&slot->infoStyle, kMaxInfoStyle, d.infoStyle);
  changed |= keepInRange(&slot->effect, maxMode, d.effect);
  changed |= keepInRange(&slot->viewpoint, maxDrawVariant, d.viewpoint);
  changed |= keepInRange(&slot->backgroundPolicy, kMaxSwitchPolicy, d.backgroundPolicy);
  changed |= keepInRange(&slot->colourPolicy, kMaxSwitchPolicy, d.colourPolicy);
  changed |= keepInRange(&slot->effectPolicy, kMaxSwitchPolicy, d.effectPolicy);
  changed |= keepInRange(&slot->viewpointPolicy, kMaxSwitchPolicy, d.viewpointPolicy);
  changed |= keepInRange(&slot->infoStylePolicy, kMaxSwitchPolicy, d.infoStylePolicy);
  changed |= keepInRange(&slot->alwaysShowInfo, kMaxFlag, d.alwaysShowInfo);
  changed |= keepInRange(&slot->showLogoAtStart, kMaxFlag, d.showLogoAtStart);
  if (slot->faceName[kFaceNameSize - 1] != '\0') {
    slot->faceName[kFaceNameSize - 1] = '\0';
    changed = true;
  }
  return changed;
}

namespace {

EditionSettings& slotOf(EngineContext* context) { return *context->editionSlot; }

// Stores a value that differs from the stored one, raises changed and marks the field.
void store(EngineContext* context, int32_t EditionSettings::*field, int32_t value) {
  EditionSettings& slot = slotOf(context);
  int32_t& stored = slot.*field;
  if (stored == value) return;
  stored = value;
  context->changed = 1;
  context->changedFields |= fieldAt(static_cast<size_t>(reinterpret_cast<uint8_t*>(&stored) - bytesOf(slot)));
}

}  // namespace

int32_t getBackground(EngineContext* context) { return slotOf(context).background; }
int32_t getEffect(EngineContext* context) { return slotOf(context).effect; }
int32_t getViewpoint(EngineContext* context) { return slotOf(context).viewpoint; }
int32_t getInfoStyle(EngineContext* context) { return slotOf(context).infoStyle; }
int32_t getColourScheme(EngineContext* context) { return slotOf(context).colourScheme; }
int32_t getBackgroundPolicy(EngineContext* context) { return slotOf(context).backgroundPolicy; }
int32_t getColourPolicy(EngineContext* context) { return slotOf(context).colourPolicy; }
int32_t getEffectPolicy(EngineContext* context) { return slotOf(context).effectPolicy; }
int32_t getViewpointPolicy(EngineContext* context) { return slotOf(context).viewpointPolicy; }
int32_t getInfoStylePolicy(EngineContext* context) { return slotOf(context).infoStylePolicy; }
int32_t getAlwaysShowInfo(EngineContext* context) { return slotOf(context).alwaysShowInfo; }
int32_t getShowLogoAtStart(EngineContext* context) { return slotOf(context).showLogoAtStart; }
const char* getSongFontName(EngineContext* context) { return slotOf(context).faceName; }

void setBackground(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::background, value);
  context->currentBackground = value;
  applyBackground(context);
}

void setEffect(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::effect, value);
  context->currentEffect = value;
  applyEffect(context);
}

void setViewpoint(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::viewpoint, value);
  context->currentViewpoint = value;
  applyViewpoint(context);
}

void setInfoStyle(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::infoStyle, value);
  context->currentInfoStyle = value;
  applySongInfoStyle(context);
}

void setColourScheme(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::colourScheme, value);
  context->currentColourScheme = value;
  applyColourScheme(context);
}

void setBackgroundPolicy(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::backgroundPolicy, value);
}
void setColourPolicy(EngineContext* context, int32_t value) { store(context, &EditionSettings::colourPolicy, value); }
void setEffectPolicy(EngineContext* context, int32_t value) { store(context, &EditionSettings::effectPolicy, value); }
void setViewpointPolicy(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::viewpointPolicy, value);
}
void setInfoStylePolicy(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::infoStylePolicy, value);
}
void setShowLogoAtStart(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::showLogoAtStart, value);
}

void setAlwaysShowInfo(EngineContext* context, int32_t value) {
  store(context, &EditionSettings::alwaysShowInfo, value);
  if (value != 0) applySongInfoStyle(context);
}

void setSongFontName(EngineContext* context, const char* text) {
  char* stored = slotOf(context).faceName;
  if (textEquals(text, stored)) return;
  const int32_t length = textLength(text);
  if (length > 0 && length < kFaceNameSize) {
    // The whole field: no bytes of a longer name stay behind the new one, so putting a name back
    // restores the stored bytes.
    zeroBytes(stored, kFaceNameSize);
    textCopy(stored, kFaceNameSize, text);
    context->changedFields |= kFaceNameField;
  }
  context->changed = 1;
  applySongFont(context);
}

uint16_t takeChangedFields(EngineContext* context) {
  const uint16_t fields = context->changedFields;
  context->changedFields = 0;
  return fields;
}

PreferenceMark markPreferences(EngineContext* context) {
  return PreferenceMark{slotOf(context), context->changed, context->changedFields};
}

void returnToMark(EngineContext* context, const PreferenceMark& mark) {
  EditionSettings& slot = slotOf(context);
  // setSongFontName keeps the stored name for an empty text, and copies only up to the NUL.
  if (std::memcmp(slot.faceName, mark.slot.faceName, kFaceNameSize) != 0) {
    std::memcpy(slot.faceName, mark.slot.faceName, kFaceNameSize);
    applySongFont(context);
  }
  const uint16_t differing = differingFields(slot, mark.slot);
  context->changed = mark.changed || differing ? 1 : 0;
  context->changedFields = mark.changedFields | differing;
}

}  // namespace mb
