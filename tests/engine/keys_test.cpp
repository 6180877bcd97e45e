#include "engine/keys.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/context.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/settings.h"
#include "tests/engine/settings_fixture.h"

namespace mb::test {
namespace {

using KeysTest = SettingsTest;

int32_t storedValue(const EditionSettings* slot, SettingCategory category) {
  switch (category) {
    case SettingCategory::Background:
      return slot->background;
    case SettingCategory::ColourScheme:
      return slot->colourScheme;
    case SettingCategory::Effect:
      return slot->effect;
    case SettingCategory::Viewpoint:
      return slot->viewpoint;
    case SettingCategory::InfoStyle:
      break;
  }
  return slot->infoStyle;
}

// The slot field a category's value is stored in.
uint16_t fieldOf(SettingCategory category) {
  switch (category) {
    case SettingCategory::Background:
      return kBackgroundField;
    case SettingCategory::ColourScheme:
      return kColourSchemeField;
    case SettingCategory::Effect:
      return kEffectField;
    case SettingCategory::Viewpoint:
      return kViewpointField;
    case SettingCategory::InfoStyle:
      break;
  }
  return kInfoStyleField;
}

void setStored(EditionSettings* slot, SettingCategory category, int32_t value) {
  switch (category) {
    case SettingCategory::Background:
      slot->background = value;
      return;
    case SettingCategory::ColourScheme:
      slot->colourScheme = value;
      return;
    case SettingCategory::Effect:
      slot->effect = value;
      return;
    case SettingCategory::Viewpoint:
      slot->viewpoint = value;
      return;
    case SettingCategory::InfoStyle:
      slot->infoStyle = value;
      return;
  }
}

std::string repeat(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

struct KeyCase {
  const char* name;
  SettingCategory category;  // the setting whose value is checked
  int32_t start;             // its value before the keys (stored and current)
  std::string keys;
  int32_t value;  // its current and stored value after the keys
  bool changed;   // the record's changed flag
  const char* prompt;
  std::string osdModes;  // setMode values the settings overlay received, in order
  int32_t highlight;
  int32_t debugMode;
};

// In the edition-2 slot the background is 1, the colour scheme 2 and the song-info style 5.
// Overlay modes: 3 prompt changed, 4 entry ended, 5 codes changed, 1 show.
const KeyCase kKeyCases[] = {
    {"B03", SettingCategory::Background, 1, "B03", 3, true, "B03", "351351451", 0, 0},
    {"B1 refuses the 1", SettingCategory::Background, 1, "B1", 1, false, "B__", "351351", 0, 0},
    {"B07 refuses the 7, then 4", SettingCategory::Background, 1, "B074", 4, true, "B04", "3513513451451", 0, 0},
    {"T12", SettingCategory::ColourScheme, 2, "T12", 12, true, "T12", "351351451", 1, 0},
    {"T13 refuses the 3", SettingCategory::ColourScheme, 2, "T13", 2, false, "T1_", "3513513451", 1, 0},
    {"T2 refuses the 2", SettingCategory::ColourScheme, 2, "T2", 2, false, "T__", "351351", 1, 0},
    {"x on 12 wraps to 0", SettingCategory::ColourScheme, 12, "x", 0, true, "", "5", kNoHighlight, 0},
    {"z on 0 wraps to 12", SettingCategory::ColourScheme, 0, "z", 12, true, "", "5", kNoHighlight, 0},
    {"lower-case b03", SettingCategory::Background, 1, "b03", 3, true, "B03", "351351451", 0, 0},
    {"lower-case t12", SettingCategory::ColourScheme, 2, "t12", 12, true, "T12", "351351451", 1, 0},
    {"a command letter ends the entry", SettingCategory::Background, 1, "B0F3", 2, true, "B0_", "3513515", 0, 0},
    {"a held digit after a finished entry", SettingCategory::InfoStyle, 5, "I" + repeat("0", 20), 0, true, "I00",
     "351351451" + repeat("51", 18), 4, 0},
    {"a held digit without an entry", SettingCategory::Background, 1, repeat("9", 20), 1, false, "", "", kNoHighlight,
     0},
    {"a held digit refused at the first place", SettingCategory::Background, 1, "B" + repeat("9", 20), 1, false, "B__",
     "351" + repeat("351", 20), 0, 0},
    {"= and the access number", SettingCategory::Background, 1, "=7315", 1, false, "", "", kNoHighlight, 7315},
    {"= access number and mode 1", SettingCategory::Background, 1, "=73151", 1, false, "", "", kNoHighlight, 1},
    {"a further 0 turns the overlay off", SettingCategory::Background, 1, "=731510", 1, false, "", "", kNoHighlight, 0},
    {"a leading zero still matches", SettingCategory::Background, 1, "=07315", 1, false, "", "", kNoHighlight, 7315},
    {"a wrong access number", SettingCategory::Background, 1, "=73161", 1, false, "", "", kNoHighlight, 0},
    {"a held digit after =", SettingCategory::Background, 1, "=" + repeat("9", 20), 1, false, "", "", kNoHighlight, 0},
    {"a held digit as the debug mode", SettingCategory::Background, 1, "=7315" + repeat("3", 20), 1, false, "", "",
     kNoHighlight, 3},
    {"a letter ends the debug entry", SettingCategory::Background, 1, "=7315K4", 1, false, "", "", kNoHighlight, 7315},
};

TEST_F(KeysTest, KeyStringsGiveTheirSelectionPromptStoredValueAndOverlayModes) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.name);
    start([&](EditionSettings* s) { setStored(s, c.category, c.start); });
    ASSERT_EQ(*currentSetting(ctx(), c.category), c.start);
    callLog().clear();
    ctx()->changed = 0;
    ctx()->changedFields = 0;
    keys(c.keys);
    EXPECT_EQ(*currentSetting(ctx(), c.category), c.value);
    EXPECT_EQ(storedValue(slot(), c.category), c.value);
    EXPECT_EQ(ctx()->changed, c.changed ? 1 : 0);
    EXPECT_EQ(ctx()->changedFields, c.changed ? fieldOf(c.category) : 0);
    EXPECT_STREQ(ctx()->osdText.prompt, c.prompt);
    EXPECT_EQ(modesOf(kSettingsOsdClass), c.osdModes);
    EXPECT_EQ(ctx()->osdText.highlight, c.highlight);
    EXPECT_EQ(ctx()->osdText.debugMode, c.debugMode);
    // The code of the category always shows its current value.
    const int32_t k = static_cast<int32_t>(c.category);
    EXPECT_EQ(std::string(ctx()->osdText.codes + 3 * k, 3),
              std::string(1, categoryLetter(c.category)) + char('0' + c.value / 10) + char('0' + c.value % 10));
  }
}

TEST_F(KeysTest, DigitsAfterACommandLetterOrTheEntryTimerDoNothing) {
  keys("B0F");
  EXPECT_EQ(ctx()->osdText.inputTarget, kInputNone);
  callLog().clear();
  keys("3");
  EXPECT_EQ(ctx()->currentBackground, 2);
  EXPECT_EQ(modesOf(kSettingsOsdClass), "");

  keys("T1");
  seconds(5.1f);  // the digit-entry timer ends the entry
  EXPECT_EQ(ctx()->osdText.inputTarget, kInputNone);
  callLog().clear();
  keys("2");
  EXPECT_EQ(ctx()->currentColourScheme, 2);
  EXPECT_EQ(modesOf(kSettingsOsdClass), "");
}

TEST_F(KeysTest, CommandKeysStepEverySettingAndWrap) {
  struct Step {
    char key;
    SettingCategory category;
    int32_t start, value;
  };
  const Step steps[] = {
      {'D', SettingCategory::Background, 0, 5},      {'F', SettingCategory::Background, 5, 0},
      {'A', SettingCategory::Effect, 0, kEffectMax}, {'S', SettingCategory::Effect, kEffectMax, 0},
      {'E', SettingCategory::Viewpoint, 2, 1},       {'R', SettingCategory::Viewpoint, kViewpointMax, 0},
      {'C', SettingCategory::InfoStyle, 0, 8},       {'V', SettingCategory::InfoStyle, 7, 8},
      {'f', SettingCategory::Background, 1, 2},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(1, s.key));
    start([&](EditionSettings* slot) { setStored(slot, s.category, s.start); });
    keys(std::string(1, s.key));
    EXPECT_EQ(*currentSetting(ctx(), s.category), s.value);
    EXPECT_EQ(storedValue(slot(), s.category), s.value);
  }
}

TEST_F(KeysTest, ShowKeysReachTheirLayers) {
  callLog().clear();
  keys("H");
  EXPECT_EQ(modesOf(kHelpPanelClass), "0");
  EXPECT_EQ(ctx()->helpStamp, ctx()->simTime);
  keys("?");
  EXPECT_EQ(modesOf(kHelpPanelClass), "00");
  keys("O");
  EXPECT_EQ(modesOf(kSettingsOsdClass), "51");
  EXPECT_EQ(ctx()->osdStamp, ctx()->simTime);
  // '=' neither highlights nor refreshes the overlay.
  callLog().clear();
  keys("=");
  EXPECT_EQ(modesOf(kSettingsOsdClass), "");
  EXPECT_EQ(ctx()->osdText.highlight, kNoHighlight);
}

TEST_F(KeysTest, TheHighlightIsReleasedTenAndAHalfSecondsAfterTheLastKey) {
  seconds(1.0f);
  keys("L");
  EXPECT_EQ(ctx()->osdText.highlight, 3);
  // The digit-entry timer's "entry ended" re-arms the highlight timer 5 s after the key.
  seconds(10.4f);
  EXPECT_EQ(ctx()->osdText.highlight, 3);
  seconds(0.2f);
  EXPECT_EQ(ctx()->osdText.highlight, kNoHighlight);
}

TEST_F(KeysTest, NoContextIsHarmless) {
  engineKey(nullptr, 1.0f, 'F');
  EngineContext zero{};
  engineKey(&zero, 1.0f, 'F');
  EXPECT_EQ(zero.simTime, 0.0f);
}

TEST(OsdTextTest, RangesAndCodes) {
  OsdTextRecord r{};
  const int32_t maxima[] = {5, 12, 89, 0, 8};
  for (int32_t c = 0; c < 5; ++c) setOsdRange(&r, c, maxima[c]);
  EXPECT_STREQ(r.ranges[0], " [00-05]");
  EXPECT_STREQ(r.ranges[1], " [00-12]");
  EXPECT_STREQ(r.ranges[2], " [00-89]");
  EXPECT_STREQ(r.ranges[3], " [00-00]");
  EXPECT_STREQ(r.ranges[4], " [00-08]");
  EXPECT_EQ(r.maxima[2], 89);
  writeOsdCode(&r, 7, 'B', 0);
  writeOsdCode(&r, 12, 'T', 3);
  writeOsdCode(&r, 99, 'I', 12);
  writeOsdCode(&r, 1, 'X', 13);  // would reach past the codes: ignored
  EXPECT_EQ(std::string(r.codes, 6), "B07T12");
  EXPECT_EQ(std::string(r.codes + 12, 3), "I99");
}

}  // namespace
}  // namespace mb::test
