#include "engine/preferences.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "engine/context.h"
#include "engine/engine.h"
#include "engine/visual_class.h"

namespace mb {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kSlotBase = 40;
constexpr size_t kSlotSize = 384;
const char kFaceName[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";

Bytes bytesOf(const PreferenceRecord& record) {
  const auto* p = reinterpret_cast<const uint8_t*>(&record);
  return Bytes(p, p + sizeof record);
}

void putWord(Bytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The defaulted record, built byte by byte from the stored layout.
Bytes defaultBytes() {
  Bytes b(6184, 0);
  std::memcpy(&b[0],
              "LBRM"
              "003V"
              "DTNI"
              "0000",
              16);  // first character in the top byte, little-endian
  // B, P, L, I, T, the policies B, T, P, L, I, always show, logo: stored from offset 260 on.
  const int32_t values[8][12] = {
      {1, 8, 0, 8, 1, 0, 2, 1, 2, 0, 0, 1},  {5, 0, 0, 2, 11, 1, 2, 1, 3, 0, 0, 1},
      {1, 0, 0, 5, 2, 2, 2, 0, 1, 0, 0, 1},  {2, 5, 0, 1, 1, 3, 2, 1, 2, 0, 0, 1},
      {1, 0, 0, 4, 1, 0, 0, 2, 0, 9, 1, 1},  {1, 1, 0, 6, 9, 3, 2, 1, 2, 0, 0, 1},
      {1, 0, 0, 0, 12, 2, 1, 1, 2, 9, 0, 1}, {2, 0, 0, 2, 0, 0, 2, 1, 2, 0, 0, 1},
  };
  for (size_t e = 0; e < 8; ++e) {
    const size_t slot = kSlotBase + kSlotSize * e;
    std::memcpy(&b[slot + 4], kFaceName, 15);
    for (size_t i = 0; i < 12; ++i) putWord(b, slot + 260 + 4 * i, static_cast<uint32_t>(values[e][i]));
  }
  return b;
}

TEST(PreferenceRecord, FieldOffsets) {
  EXPECT_EQ(sizeof(PreferenceRecord), 6184u);
  EXPECT_EQ(sizeof(EditionSettings), 384u);
  EXPECT_EQ(kPreferenceMagic, 0x4D52424C);
  EXPECT_EQ(kPreferenceZeroWord, 0x30303030);

  // A distinct value in every field of slot 3 lands at its stored offset.
  struct Field {
    int32_t EditionSettings::*member;
    size_t offset;
  };
  const Field fields[] = {
      {&EditionSettings::reserved0, 0},          {&EditionSettings::background, 260},
      {&EditionSettings::effect, 264},           {&EditionSettings::viewpoint, 268},
      {&EditionSettings::infoStyle, 272},        {&EditionSettings::colourScheme, 276},
      {&EditionSettings::backgroundPolicy, 280}, {&EditionSettings::colourPolicy, 284},
      {&EditionSettings::effectPolicy, 288},     {&EditionSettings::viewpointPolicy, 292},
      {&EditionSettings::infoStylePolicy, 296},  {&EditionSettings::alwaysShowInfo, 300},
      {&EditionSettings::showLogoAtStart, 304},
  };
  auto record = std::make_unique<PreferenceRecord>();
  EditionSettings* slot = editionSettings(record.get(), 3);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(slot) - reinterpret_cast<uint8_t*>(record.get()), 40 + 3 * 384);
  for (const Field& f : fields) {
    std::memset(record.get(), 0, sizeof *record);
    slot->*f.member = 0x11223344;
    const Bytes b = bytesOf(*record);
    const size_t at = kSlotBase + kSlotSize * 3 + f.offset;
    EXPECT_EQ(b[at], 0x44) << f.offset;
    EXPECT_EQ(b[at + 3], 0x11) << f.offset;
  }
  std::memset(record.get(), 0, sizeof *record);
  slot->faceName[0] = 'x';
  slot->reserved308[75] = 'y';
  record->reserved16 = 0x7F;
  const Bytes b = bytesOf(*record);
  EXPECT_EQ(b[kSlotBase + kSlotSize * 3 + 4], 'x');
  EXPECT_EQ(b[kSlotBase + kSlotSize * 4 - 1], 'y');
  EXPECT_EQ(b[16], 0x7F);
}

TEST(PreferenceRecord, ZeroRecordTakesTheDefaultsOnce) {
  auto record = std::make_unique<PreferenceRecord>();
  std::memset(record.get(), 0, sizeof *record);
  EXPECT_TRUE(initPreferenceDefaults(record.get()));
  const Bytes once = bytesOf(*record);
  EXPECT_EQ(once, defaultBytes());  // slots 8 to 15 among them stay zero
  EXPECT_FALSE(initPreferenceDefaults(record.get()));
  EXPECT_EQ(bytesOf(*record), once);
}

TEST(PreferenceRecord, MarkedRecordIsLeftAlone) {
  auto record = std::make_unique<PreferenceRecord>();
  std::memset(record.get(), 0x5A, sizeof *record);
  record->initialised = kPreferenceInitialised;
  record->magic = 0;  // whatever the other words hold
  const Bytes before = bytesOf(*record);
  EXPECT_FALSE(initPreferenceDefaults(record.get()));
  EXPECT_EQ(bytesOf(*record), before);
}

TEST(PreferenceRecord, UnmarkedRecordKeepsWhatTheDefaultsDoNotName) {
  auto record = std::make_unique<PreferenceRecord>();
  std::memset(record.get(), 0xA5, sizeof *record);
  record->initialised = kPreferenceVersion;  // anything but the marker
  const Bytes before = bytesOf(*record);
  ASSERT_TRUE(initPreferenceDefaults(record.get()));
  const Bytes after = bytesOf(*record);
  const Bytes golden = defaultBytes();

  // Header words and bytes 16..19 as defaulted; the rest of the reserved header untouched.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 20, golden.begin()));
  EXPECT_TRUE(std::equal(after.begin() + 20, after.begin() + 40, before.begin() + 20));
  for (size_t e = 0; e < 16; ++e) {
    SCOPED_TRACE(e);
    const size_t slot = kSlotBase + kSlotSize * e;
    if (e >= 8) {
      EXPECT_TRUE(std::equal(after.begin() + slot, after.begin() + slot + kSlotSize, before.begin() + slot));
      continue;
    }
    // The old name's tail does not survive behind the default name: the whole field is new.
    EXPECT_TRUE(std::equal(after.begin() + slot + 4, after.begin() + slot + 308, golden.begin() + slot + 4));
    EXPECT_TRUE(std::equal(after.begin() + slot, after.begin() + slot + 4, before.begin() + slot));
    EXPECT_TRUE(std::equal(after.begin() + slot + 308, after.begin() + slot + 384, before.begin() + slot + 308));
  }
}

// Edition 0's visual: effects 0..9, viewpoints 0..3 (defaults B 1, P 8, L 0, I 8, T 1).
constexpr int32_t kMaxMode = 9;
constexpr int32_t kMaxDrawVariant = 3;

TEST(PreferenceRecord, ValidationTakesTheDefaultsForOutOfRangeValues) {
  struct Case {
    int32_t EditionSettings::*field;
    int32_t stored;
    int32_t expected;
  };
  const Case cases[] = {
      {&EditionSettings::background, 5, 5},
      {&EditionSettings::background, 6, 1},
      {&EditionSettings::background, -1, 1},
      {&EditionSettings::background, INT_MIN, 1},
      {&EditionSettings::colourScheme, 12, 12},
      {&EditionSettings::colourScheme, 13, 1},
      {&EditionSettings::colourScheme, -1, 1},
      {&EditionSettings::colourScheme, INT_MAX, 1},
      {&EditionSettings::infoStyle, 0, 0},
      {&EditionSettings::infoStyle, 9, 8},
      {&EditionSettings::infoStyle, -7, 8},
      {&EditionSettings::effect, kMaxMode, kMaxMode},
      {&EditionSettings::effect, kMaxMode + 1, 8},
      {&EditionSettings::effect, -1, 8},
      {&EditionSettings::effect, -2, 8},
      {&EditionSettings::viewpoint, kMaxDrawVariant, kMaxDrawVariant},
      {&EditionSettings::viewpoint, 4, 0},
      {&EditionSettings::viewpoint, -1, 0},
      // Edition 0's policies B 0, T 2, P 1, L 2, I 0, always-show 0, logo 1.
      {&EditionSettings::backgroundPolicy, 9, 9},
      {&EditionSettings::backgroundPolicy, 10, 0},
      {&EditionSettings::backgroundPolicy, 2110757652, 0},
      {&EditionSettings::colourPolicy, -1, 2},
      {&EditionSettings::effectPolicy, 0, 0},
      {&EditionSettings::effectPolicy, 10, 1},
      {&EditionSettings::viewpointPolicy, INT_MIN, 2},
      {&EditionSettings::infoStylePolicy, 12, 0},
      {&EditionSettings::alwaysShowInfo, 1, 1},
      {&EditionSettings::alwaysShowInfo, 2, 0},
      {&EditionSettings::alwaysShowInfo, -1, 0},
      {&EditionSettings::showLogoAtStart, 0, 0},
      {&EditionSettings::showLogoAtStart, 2, 1},
      {&EditionSettings::showLogoAtStart, 2110757652, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " -> " << c.expected);
    auto record = std::make_unique<PreferenceRecord>();
    std::memset(record.get(), 0, sizeof *record);
    initPreferenceDefaults(record.get());
    EditionSettings* slot = editionSettings(record.get(), 0);
    slot->*c.field = c.stored;
    const Bytes before = bytesOf(*record);
    EXPECT_EQ(validateEditionSettings(slot, 0, kMaxMode, kMaxDrawVariant), c.stored != c.expected);
    EXPECT_EQ(slot->*c.field, c.expected);
    // Nothing else moved.
    slot->*c.field = c.stored;
    EXPECT_EQ(bytesOf(*record), before);
  }

  // A default the edition visual cannot show (it has fewer effects than the default) becomes 0.
  EditionSettings slot{};
  writeEditionDefaults(&slot, 0);
  slot.effect = -3;
  EXPECT_TRUE(validateEditionSettings(&slot, 0, 2, 0));
  EXPECT_EQ(slot.effect, 0);
}

TEST(PreferenceRecord, ValidationTerminatesTheFaceName) {
  auto record = std::make_unique<PreferenceRecord>();
  std::memset(record.get(), 0, sizeof *record);
  initPreferenceDefaults(record.get());
  EditionSettings* slot = editionSettings(record.get(), 7);  // the last slot used: its name ends near the record's
  std::memset(slot->faceName, 'A', sizeof slot->faceName);
  EXPECT_TRUE(validateEditionSettings(slot, 7, 0, 0));
  EXPECT_EQ(slot->faceName[255], '\0');
  EXPECT_EQ(textLength(slot->faceName), 255);
  EXPECT_FALSE(validateEditionSettings(slot, 7, 0, 0));
}

// An engine block as the host allocates it, with the record behind the context, and an edition
// visual with effects 0..4 and viewpoints 0..2 in the registry.
struct EngineFixture : testing::Test {
  static constexpr float kNow = 1.0f;
  VisualClass editionVisual{};
  std::unique_ptr<std::max_align_t[]> block;
  EngineContext* context = nullptr;
  PreferenceRecord* record = nullptr;

  void SetUp() override {
    editionVisual.maxMode = 4;
    editionVisual.maxDrawVariant = 2;
    registerVisualClass(kEditionVisualClass, &editionVisual);
    computeElementPoolTotals();
    EngineSizes sizes{};
    engineCommand(nullptr, kNow, kCommandSizes, &sizes);
    const size_t bytes = static_cast<size_t>(sizes.contextSize) + static_cast<size_t>(sizes.preferenceSize);
    block.reset(new std::max_align_t[bytes / sizeof(std::max_align_t) + 1]());
    context = reinterpret_cast<EngineContext*>(block.get());
    record = reinterpret_cast<PreferenceRecord*>(reinterpret_cast<unsigned char*>(block.get()) + sizes.contextSize);
    setEditionIndex(2);
  }
  void TearDown() override {
    engineFree(context);
    registerVisualClass(kEditionVisualClass, nullptr);
    computeElementPoolTotals();
    setEditionIndex(0);
  }
  void start() { ASSERT_TRUE(engineInit(context, record, kNow, 1)); }
  // Engine command 7.
  int changedFlag() {
    uint8_t flag = 0xEE;
    engineCommand(context, kNow, kCommandChangedFlag, &flag);
    return flag;
  }
};

TEST_F(EngineFixture, AZeroRecordIsDefaultedAndReportedChangedOnce) {
  start();
  EXPECT_EQ(context->preferences, record);
  EXPECT_EQ(context->editionSlot, &record->slots[2]);
  EXPECT_EQ(bytesOf(*record), defaultBytes());
  EXPECT_EQ(changedFlag(), 1);
  EXPECT_EQ(changedFlag(), 0);
  EXPECT_EQ(takeChangedFields(context), kAllSlotFields);  // every field of the slot was written
  EXPECT_EQ(takeChangedFields(context), 0);

  // The next start finds the marker: nothing is written and nothing needs saving.
  const Bytes before = bytesOf(*record);
  engineFree(context);
  start();
  EXPECT_EQ(bytesOf(*record), before);
  EXPECT_EQ(changedFlag(), 0);
  EXPECT_EQ(takeChangedFields(context), 0);
}

TEST_F(EngineFixture, StartMendsAStoredSlot) {
  for (int32_t edition : {2, 7}) {  // slot 7's name field ends 76 bytes before the block does
    SCOPED_TRACE(edition);
    setEditionIndex(edition);
    std::memset(record, 0, sizeof *record);
    initPreferenceDefaults(record);
    EditionSettings& slot = record->slots[edition];
    EditionSettings defaults{};
    writeEditionDefaults(&defaults, edition);
    slot.background = -1;
    slot.colourScheme = 99;
    slot.infoStyle = INT_MIN;
    slot.effect = 5;      // one above the visual's maxMode
    slot.viewpoint = -1;  // -1 would read as "no call" in a layer record
    slot.backgroundPolicy = 2110757652;
    slot.colourPolicy = -1;
    slot.effectPolicy = 10;
    slot.viewpointPolicy = INT_MIN;
    slot.infoStylePolicy = 12;
    slot.alwaysShowInfo = 2;
    slot.showLogoAtStart = -5;
    std::memset(slot.faceName, 0xFF, sizeof slot.faceName);
    const EditionSettings other = record->slots[3];

    start();
    EXPECT_EQ(slot.background, defaults.background);
    EXPECT_EQ(slot.colourScheme, defaults.colourScheme);
    EXPECT_EQ(slot.infoStyle, defaults.infoStyle);
    EXPECT_EQ(slot.effect, defaults.effect);
    EXPECT_EQ(slot.viewpoint, defaults.viewpoint);
    EXPECT_EQ(slot.backgroundPolicy, defaults.backgroundPolicy);
    EXPECT_EQ(slot.colourPolicy, defaults.colourPolicy);
    EXPECT_EQ(slot.effectPolicy, defaults.effectPolicy);
    EXPECT_EQ(slot.viewpointPolicy, defaults.viewpointPolicy);
    EXPECT_EQ(slot.infoStylePolicy, defaults.infoStylePolicy);
    EXPECT_EQ(slot.alwaysShowInfo, defaults.alwaysShowInfo);
    EXPECT_EQ(slot.showLogoAtStart, defaults.showLogoAtStart);
    EXPECT_EQ(context->currentColourScheme, defaults.colourScheme);
    EXPECT_EQ(context->currentInfoStyle, defaults.infoStyle);
    EXPECT_EQ(context->editionVisualDelay, 119);  // the mended logo flag is the one read at start
    EXPECT_EQ(textLength(getSongFontName(context)), 255);
    EXPECT_EQ(std::memcmp(&other, &record->slots[3], sizeof other), 0);  // other editions' slots alone
    EXPECT_EQ(changedFlag(), 1);  // the mended slot goes back to the registry at the next save
    EXPECT_EQ(takeChangedFields(context), kAllSlotFields);
    engineFree(context);

    // A slot that needs no mending is no change.
    start();
    EXPECT_EQ(changedFlag(), 0);
    EXPECT_EQ(takeChangedFields(context), 0);
    engineFree(context);

    // Only the mended fields count as changed.
    slot.colourScheme = 13;
    slot.showLogoAtStart = 3;
    start();
    EXPECT_EQ(changedFlag(), 1);
    EXPECT_EQ(takeChangedFields(context), kColourSchemeField | kShowLogoField);
    engineFree(context);
  }
}

TEST_F(EngineFixture, ColoursFadeInFromBlackAfterStart) {
  start();
  for (auto& set : context->colourAnimators)
    for (auto& shade : set)
      for (ColourAnimator& a : shade) {
        EXPECT_EQ(a.material.r + a.material.g + a.material.b, 0.0f);
        EXPECT_EQ(a.fadeStepsLeft, kColourFadeTicks);
      }
  engineIdle(context, kNow + 160.5f * kTickLength);
  ASSERT_EQ(context->tickCount, 160);
  // Edition 2 shows "basic_green": set 0 shade 0 variant 6 at 0x054510 - 0x002000 + 6/7 of 0x002000.
  const ColourAnimator& a = context->colourAnimators[0][0][6];
  EXPECT_EQ(a.fadeStepsLeft, 0);
  EXPECT_NEAR(a.material.g, (0x25 + 0x1B) / 256.0f, 2e-5f);
  EXPECT_NEAR(a.material.r, 0x05 / 256.0f, 2e-5f);
  EXPECT_EQ(animatedMaterial(context, 0, 0, 6), &a.material);
}

TEST_F(EngineFixture, Setters) {
  start();
  using Setter = void (*)(EngineContext*, int32_t);
  using Getter = int32_t (*)(EngineContext*);
  struct Case {
    const char* name;
    Setter set;
    Getter get;
    int32_t EditionSettings::*field;
    int32_t EngineContext::*current;  // null for the settings without a current value
    uint16_t fieldBit;                // the field in changedFields
  };
  const Case cases[] = {
      {"background", setBackground, getBackground, &EditionSettings::background, &EngineContext::currentBackground,
       kBackgroundField},
      {"effect", setEffect, getEffect, &EditionSettings::effect, &EngineContext::currentEffect, kEffectField},
      {"viewpoint", setViewpoint, getViewpoint, &EditionSettings::viewpoint, &EngineContext::currentViewpoint,
       kViewpointField},
      {"info style", setInfoStyle, getInfoStyle, &EditionSettings::infoStyle, &EngineContext::currentInfoStyle,
       kInfoStyleField},
      {"colour scheme", setColourScheme, getColourScheme, &EditionSettings::colourScheme,
       &EngineContext::currentColourScheme, kColourSchemeField},
      {"background policy", setBackgroundPolicy, getBackgroundPolicy, &EditionSettings::backgroundPolicy, nullptr,
       kBackgroundPolicyField},
      {"colour policy", setColourPolicy, getColourPolicy, &EditionSettings::colourPolicy, nullptr, kColourPolicyField},
      {"effect policy", setEffectPolicy, getEffectPolicy, &EditionSettings::effectPolicy, nullptr, kEffectPolicyField},
      {"viewpoint policy", setViewpointPolicy, getViewpointPolicy, &EditionSettings::viewpointPolicy, nullptr,
       kViewpointPolicyField},
      {"info style policy", setInfoStylePolicy, getInfoStylePolicy, &EditionSettings::infoStylePolicy, nullptr,
       kInfoStylePolicyField},
      {"always show", setAlwaysShowInfo, getAlwaysShowInfo, &EditionSettings::alwaysShowInfo, nullptr,
       kAlwaysShowInfoField},
      {"show logo", setShowLogoAtStart, getShowLogoAtStart, &EditionSettings::showLogoAtStart, nullptr, kShowLogoField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineContext& ctx = *context;
    EditionSettings& slot = *ctx.editionSlot;
    const int32_t stored = slot.*c.field;
    changedFlag();
    takeChangedFields(context);
    const Bytes before = bytesOf(*record);

    // The stored value: the record stays as it is, but a selection still becomes current.
    if (c.current) ctx.*c.current = stored + 3;
    c.set(context, stored);
    EXPECT_EQ(bytesOf(*record), before);
    EXPECT_EQ(changedFlag(), 0);
    EXPECT_EQ(takeChangedFields(context), 0);
    if (c.current) {
      EXPECT_EQ(ctx.*c.current, stored);
    }

    // A new value is stored, marks the record changed and becomes current.
    const int32_t value = stored == 1 ? 0 : 1;
    c.set(context, value);
    EXPECT_EQ(c.get(context), value);
    EXPECT_EQ(slot.*c.field, value);
    EXPECT_EQ(changedFlag(), 1);
    EXPECT_EQ(takeChangedFields(context), c.fieldBit);
    if (c.current) {
      EXPECT_EQ(ctx.*c.current, value);
    }
  }
}

TEST_F(EngineFixture, SetColourSchemeAppliesTheSchemeEvenWhenUnchanged) {
  start();
  changedFlag();
  for (int32_t value : {2, 2}) {  // edition 2's stored scheme, twice
    std::memset(&context->colourAnimators, 0, sizeof context->colourAnimators);
    setColourScheme(context, value);
    EXPECT_EQ(context->colourAnimators[3][1][6].fadeStepsLeft, kColourFadeTicks);  // black runs first
    // Then "basic_green": set 0 shade 0 variant 0 fades from black to green 0x45 - 0x20.
    EXPECT_EQ(context->colourAnimators[0][0][0].fadeStep[1], (0x25 / 256.0f) * (1.0f / 160.0f));
    EXPECT_EQ(std::string(context->osdText.codes + 3, 3), "T02");
  }
  EXPECT_EQ(changedFlag(), 0);
}

TEST_F(EngineFixture, SetSongFontName) {
  start();
  const std::string longest(255, 'w');
  const std::string tooLong(256, 'w');
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
    uint8_t changed;
    uint16_t fields;  // a name kept is no stored field
  };
  const std::string stored = kFaceName;
  const Case cases[] = {
      {"the stored name", stored, stored, 0, 0},
      {"a new name", "Arial", "Arial", 1, kFaceNameField},
      {"255 characters", longest, longest, 1, kFaceNameField},
      {"empty", "", stored, 1, 0},
      {"256 characters", tooLong, stored, 1, 0},
      {"far too long", std::string(4000, 'x'), stored, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(context->editionSlot->faceName, 0, kFaceNameSize);
    std::memcpy(context->editionSlot->faceName, kFaceName, sizeof kFaceName);
    changedFlag();
    takeChangedFields(context);
    setSongFontName(context, c.text.c_str());
    EXPECT_EQ(std::string(getSongFontName(context)), c.expected);
    EXPECT_EQ(changedFlag(), c.changed);
    EXPECT_EQ(takeChangedFields(context), c.fields);
    EXPECT_EQ(context->editionSlot->faceName[kFaceNameSize - 1], '\0');
  }
}

// Back to a mark after the marked values were set again (the options dialog's Cancel): the change
// marks are the mark's unless a field still differs, and the face name's bytes are the mark's.
TEST_F(EngineFixture, ReturnToMark) {
  start();
  struct Case {
    const char* name;
    const char* face;  // the stored name at the mark
    uint8_t changedAtMark;
    uint16_t fieldsAtMark;
    std::function<void(const PreferenceMark&)> between;  // what happens after the mark
    uint8_t changed;
    uint16_t fields;
  };
  const Case cases[] = {
      {"values set back", "Beta", 0, 0,
       [this](const PreferenceMark& mark) {
         setEffectPolicy(context, 9);
         setAlwaysShowInfo(context, 1);
         setEffectPolicy(context, mark.slot.effectPolicy);
         setAlwaysShowInfo(context, mark.slot.alwaysShowInfo);
       },
       0, 0},
      {"a change before the mark", "Beta", 1, kColourSchemeField,
       [this](const PreferenceMark& mark) { setShowLogoAtStart(context, mark.slot.showLogoAtStart); }, 1,
       kColourSchemeField},
      {"a field changed since", "Beta", 0, 0, [this](const PreferenceMark&) { setBackground(context, 4); }, 1,
       kBackgroundField},
      {"an empty name, a face chosen and set back", "", 0, 0,
       [this](const PreferenceMark& mark) {
         setSongFontName(context, "Arial");
         setSongFontName(context, mark.slot.faceName);  // empty: keeps "Arial"
       },
       0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(context->editionSlot->faceName, 0, kFaceNameSize);
    std::strcpy(context->editionSlot->faceName, c.face);
    context->editionSlot->faceName[200] = 'x';  // bytes behind the NUL come back too
    context->changed = c.changedAtMark;
    context->changedFields = c.fieldsAtMark;
    const PreferenceMark mark = markPreferences(context);
    c.between(mark);
    returnToMark(context, mark);
    EXPECT_EQ(std::memcmp(context->editionSlot->faceName, mark.slot.faceName, kFaceNameSize), 0);
    EXPECT_EQ(context->changed, c.changed);
    EXPECT_EQ(context->changedFields, c.fields);
    setBackground(context, mark.slot.background);
  }
}

}  // namespace
}  // namespace mb
