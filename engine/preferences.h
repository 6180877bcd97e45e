// The preference record: every setting that persists from one run to the next, stored whole as one
// registry value. The eight editions share it; each build reads and writes only its own slot.
// The layout is byte-exact and little-endian (6184 bytes).
#pragma once

#include <bit>

#include "base/four_char_code.h"
#include "base/types.h"
#include "engine/visual_class.h"

namespace mb {

static_assert(std::endian::native == std::endian::little, "the stored record is little-endian");

constexpr int32_t kPreferenceMagic = static_cast<int32_t>(fourCharCode("MRBL"));
constexpr int32_t kPreferenceVersion = static_cast<int32_t>(fourCharCode("V300"));
constexpr int32_t kPreferenceInitialised = static_cast<int32_t>(fourCharCode("INTD"));
constexpr int32_t kPreferenceZeroWord = static_cast<int32_t>(fourCharCode("0000"));

constexpr int32_t kFaceNameSize = 256;
constexpr int32_t kPreferenceSlotCount = 16;  // 0..7 the editions, 8..15 reserved

// The ranges of the stored selections that do not depend on the edition visual.
constexpr int32_t kMaxBackground = kBackgroundCount - 1;
constexpr int32_t kMaxColourScheme = 12;
constexpr int32_t kMaxInfoStyle = kSongInfoStyleCount - 1;
constexpr int32_t kMaxSwitchPolicy = 9;
constexpr int32_t kMaxFlag = 1;

struct EditionSettings {
  int32_t reserved0;             // never written by the engine
  char faceName[kFaceNameSize];  // song-information font, NUL-terminated (Shift-JIS for Japanese)
  // Selections, in the order B, P, L, I, T.
  int32_t background;    // B, 0..5
  int32_t effect;        // P, 0..the edition visual's maxMode
  int32_t viewpoint;     // L, 0..the edition visual's maxDrawVariant
  int32_t infoStyle;     // I, 0..8
  int32_t colourScheme;  // T, 0..12
  // Switch policies, in the order B, T, P, L, I; each 0..9.
  int32_t backgroundPolicy;
  int32_t colourPolicy;
  int32_t effectPolicy;
  int32_t viewpointPolicy;
  int32_t infoStylePolicy;
  int32_t alwaysShowInfo;   // 0 or 1
  int32_t showLogoAtStart;  // 0 or 1
  uint8_t reserved308[76];
};

struct PreferenceRecord {
  int32_t magic;        // "MRBL"
  int32_t version;      // "V300"
  int32_t initialised;  // "INTD" once the defaults were written
  int32_t zeroWord;     // "0000"
  int32_t reserved16;   // written as zero with the defaults
  uint8_t reserved20[20];
  EditionSettings slots[kPreferenceSlotCount];
};

static_assert(sizeof(EditionSettings) == 384);
static_assert(offsetof(EditionSettings, reserved0) == 0);
static_assert(offsetof(EditionSettings, faceName) == 4);
static_assert(offsetof(EditionSettings, background) == 260);
static_assert(offsetof(EditionSettings, effect) == 264);
static_assert(offsetof(EditionSettings, viewpoint) == 268);
static_assert(offsetof(EditionSettings, infoStyle) == 272);
static_assert(offsetof(EditionSettings, colourScheme) == 276);
static_assert(offsetof(EditionSettings, backgroundPolicy) == 280);
static_assert(offsetof(EditionSettings, colourPolicy) == 284);
static_assert(offsetof(EditionSettings, effectPolicy) == 288);
static_assert(offsetof(EditionSettings, viewpointPolicy) == 292);
static_assert(offsetof(EditionSettings, infoStylePolicy) == 296);
static_assert(offsetof(EditionSettings, alwaysShowInfo) == 300);
static_assert(offsetof(EditionSettings, showLogoAtStart) == 304);
static_assert(offsetof(EditionSettings, reserved308) == 308);

static_assert(sizeof(PreferenceRecord) == 6184);
static_assert(offsetof(PreferenceRecord, magic) == 0);
static_assert(offsetof(PreferenceRecord, version) == 4);
static_assert(offsetof(PreferenceRecord, initialised) == 8);
static_assert(offsetof(PreferenceRecord, zeroWord) == 12);
static_assert(offsetof(PreferenceRecord, reserved16) == 16);
static_assert(offsetof(PreferenceRecord, reserved20) == 20);
static_assert(offsetof(PreferenceRecord, slots) == 40);

constexpr int32_t kPreferenceRecordSize = sizeof(PreferenceRecord);

// The slot of edition e (0..7) inside the record, at offset 40 + 384 x e; an index outside 0..7
// means slot 0.
EditionSettings* editionSettings(PreferenceRecord* record, int32_t edition);
size_t editionSlotOffset(int32_t edition);

// Writes the header and the defaults of slots 0..7 unless the record already carries the
// initialised marker. Returns true when it wrote them (the record must then be saved).
bool initPreferenceDefaults(PreferenceRecord* record);

// The defaults of one edition's slot (face name and the twelve values), as initPreferenceDefaults
// writes them. Other fields of the slot are left alone.
void writeEditionDefaults(EditionSettings* slot, int32_t edition);

// The fields of a slot, one bit each in the slot's order: which of them were stored (the context's
// changedFields), which to save, which to put back.
enum SlotField : uint16_t {
  kFaceNameField = 1u << 0,
  kBackgroundField = 1u << 1,
  kEffectField = 1u << 2,
  kViewpointField = 1u << 3,
  kInfoStyleField = 1u << 4,
  kColourSchemeField = 1u << 5,
  kBackgroundPolicyField = 1u << 6,
  kColourPolicyField = 1u << 7,
  kEffectPolicyField = 1u << 8,
  kViewpointPolicyField = 1u << 9,
  kInfoStylePolicyField = 1u << 10,
  kAlwaysShowInfoField = 1u << 11,
  kShowLogoField = 1u << 12,
};
constexpr uint16_t kAllSlotFields = (1u << 13) - 1;  // the reserved words are no field

// The fields whose bytes differ between two slots.
uint16_t differingFields(const EditionSettings& a, const EditionSettings& b);
// Copies the bytes of the given fields of `from` over those of `to`.
void copySlotFields(EditionSettings* to, const EditionSettings& from, uint16_t fields);

// Makes a loaded slot safe to use: B, T, I outside their ranges, P, L outside 0..maxMode and
// 0..maxDrawVariant, the five policies outside 0..9 and the two flags outside 0..1 (negatives
// included) take the edition's defaults, and the face name is terminated within its field.
// Returns true when it changed anything.
bool validateEditionSettings(EditionSettings* slot, int32_t edition, int32_t maxMode, int32_t maxDrawVariant);

struct EngineContext;

// Accessors of the context's editionSlot. Every setter but setSongFontName stores a different value,
// raises changed and marks the field in changedFields; then the selection setters set the current value and apply it
// (settings.h), whether or not it changed, and setAlwaysShowInfo with a non-zero value shows the song information
// again.
int32_t getBackground(EngineContext* context);
int32_t getEffect(EngineContext* context);
int32_t getViewpoint(EngineContext* context);
int32_t getInfoStyle(EngineContext* context);
int32_t getColourScheme(EngineContext* context);
int32_t getBackgroundPolicy(EngineContext* context);
int32_t getColourPolicy(EngineContext* context);
int32_t getEffectPolicy(EngineContext* context);
int32_t getViewpointPolicy(EngineContext* context);
int32_t getInfoStylePolicy(EngineContext* context);
int32_t getAlwaysShowInfo(EngineContext* context);
int32_t getShowLogoAtStart(EngineContext* context);
const char* getSongFontName(EngineContext* context);

void setBackground(EngineContext* context, int32_t value);
void setEffect(EngineContext* context, int32_t value);
void setViewpoint(EngineContext* context, int32_t value);
void setInfoStyle(EngineContext* context, int32_t value);
void setColourScheme(EngineContext* context, int32_t value);
void setBackgroundPolicy(EngineContext* context, int32_t value);
void setColourPolicy(EngineContext* context, int32_t value);
void setEffectPolicy(EngineContext* context, int32_t value);
void setViewpointPolicy(EngineContext* context, int32_t value);
void setInfoStylePolicy(EngineContext* context, int32_t value);
void setAlwaysShowInfo(EngineContext* context, int32_t value);
void setShowLogoAtStart(EngineContext* context, int32_t value);
// Equal text: nothing. Otherwise a text of 1..255 characters replaces the stored name (an empty or
// longer one leaves it), and in both cases changed is raised and the song font rebuilt; only a
// stored name marks the field.
void setSongFontName(EngineContext* context, const char* text);

// The fields stored since the last call, which it clears. The host takes them together with the
// changed flag of engine command 7.
uint16_t takeChangedFields(EngineContext* context);

// The edition's slot and its change marks at one moment, to come back to (the options dialog's
// Cancel).
struct PreferenceMark {
  EditionSettings slot;
  uint8_t changed;
  uint16_t changedFields;
};
PreferenceMark markPreferences(EngineContext* context);
// After the setters have put the marked values back: the face name's 256 bytes as marked (the song
// font rebuilt when they were not), and changed and changedFields as marked, raised only for the
// fields that still differ from the mark (stored meanwhile by other means, such as a key).
void returnToMark(EngineContext* context, const PreferenceMark& mark);

}  // namespace mb
