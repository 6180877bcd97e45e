#include "engine/keys.h"

#include "engine/class_modes.h"
#include "engine/context.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/settings.h"
#include "engine/tick.h"

namespace mb {

namespace {

constexpr int32_t kEntryDigits = 2;  // a category entry takes two digits; later ones do not count

// The decimal digit of value's units place (of its magnitude, for a negative value).
char digitChar(int32_t value) { return static_cast<char>('0' + (value < 0 ? -(value % 10) : value % 10)); }

// The category's setter: stores the value, marks the record changed and applies it.
void setCategory(EngineContext* context, SettingCategory category, int32_t value) {
  switch (category) {
    case SettingCategory::Background:
      setBackground(context, value);
      return;
    case SettingCategory::ColourScheme:
      setColourScheme(context, value);
      return;
    case SettingCategory::Effect:
      setEffect(context, value);
      return;
    case SettingCategory::Viewpoint:
      setViewpoint(context, value);
      return;
    case SettingCategory::InfoStyle:
      setInfoStyle(context, value);
      return;
  }
}

// One step down or up through 0..maximum, wrapping at both ends.
void stepCategory(EngineContext* context, SettingCategory category, int32_t delta) {
  const int32_t maximum = context->osdText.maxima[static_cast<int32_t>(category)];
  int32_t value = *currentSetting(context, category) + delta;
  if (value < 0) value = maximum;
  if (value > maximum) value = 0;
  setCategory(context, category, value);
  sendOsdMode(context, kOsdCodesChanged);
}

void runCommand(EngineContext* context, uint16_t key) {
  switch (key) {
    case 'H':
    case '?':
      sendHelpMode(context, kHelpShow);
      return;
    case 'G':
      showLogo(context);
      return;
    case 'O':
      sendOsdMode(context, kOsdCodesChanged);
      sendOsdMode(context, kOsdShow);
      return;
    case 'M':
      applySongInfoStyle(context);
      return;
    case 'Z':
      return stepCategory(context, SettingCategory::ColourScheme, -1);
    case 'X':
      return stepCategory(context, SettingCategory::ColourScheme, +1);
    case 'A':
      return stepCategory(context, SettingCategory::Effect, -1);
    case 'S':
      return stepCategory(context, SettingCategory::Effect, +1);
    case 'C':
      return stepCategory(context, SettingCategory::InfoStyle, -1);
    case 'V':
      return stepCategory(context, SettingCategory::InfoStyle, +1);
    case 'D':
      return stepCategory(context, SettingCategory::Background, -1);
    case 'F':
      return stepCategory(context, SettingCategory::Background, +1);
    case 'E':
      return stepCategory(context, SettingCategory::Viewpoint, -1);
    case 'R':
      return stepCategory(context, SettingCategory::Viewpoint, +1);
    default:
      return;
  }
}

int32_t targetOfKey(uint16_t key) {
  switch (key) {
    case '=':
      return kInputDebugAccess;
    case 'B':
      return 1;
    case 'T':
      return 2;
    case 'P':
      return 3;
    case 'L':
      return 4;
    case 'I':
      return 5;
    default:
      return kInputNone;
  }
}

bool isCategoryTarget(int32_t target) { return target >= 1 && target <= kSettingCount; }

// Adds a typed digit to the entry in progress. Digits count only while an entry is active: a
// category takes its two digits, the access number grows only while it can still match (digits
// only make it larger), and each digit of the debug mode stands alone.
void addDigit(OsdTextRecord* o, int32_t digit) {
  bool counts = false;
  switch (o->inputTarget) {
    case kInputDebugAccess:
      counts = o->typedNumber <= kDebugAccessNumber;
      break;
    case kInputDebugMode:
      counts = true;  // the number was reset after the previous digit
      break;
    default:
      if (!isCategoryTarget(o->inputTarget)) return;
      counts = o->digitCount < kEntryDigits;
      break;
  }
  if (counts) o->typedNumber = o->typedNumber * 10 + digit;
  if (o->digitCount <= kEntryDigits) o->digitCount += 1;
}

void runEntry(EngineContext* context, uint16_t key) {
  OsdTextRecord* o = &context->osdText;
  const bool isDigit = key >= '0' && key <= '9';
  const int32_t digit = isDigit ? key - '0' : 0;
  if (!isDigit) {
    o->digitCount = 0;
    o->typedNumber = 0;
    o->inputTarget = targetOfKey(key);
  } else {
    addDigit(o, digit);
  }
  if (o->inputTarget == kInputDebugAccess && o->typedNumber == kDebugAccessNumber) o->inputTarget = kInputDebugMode;
  if (o->inputTarget == kInputDebugMode) {
    o->debugMode = o->typedNumber;
    o->typedNumber = 0;
  }
  if (!isCategoryTarget(o->inputTarget)) return;

  const int32_t k = o->inputTarget - 1;
  const auto category = static_cast<SettingCategory>(k);
  o->highlight = k;
  switch (o->digitCount) {
    case 0:
      o->prompt[0] = o->codes[kOsdCodeLength * k];
      o->prompt[1] = '_';
      o->prompt[2] = '_';
      o->prompt[3] = '\0';
      sendOsdMode(context, kOsdPromptChanged);
      break;
    case 1:
      if (10 * o->typedNumber > o->maxima[k]) {
        o->digitCount = 0;
        o->typedNumber = 0;
      } else {
        o->prompt[1] = digitChar(digit);
      }
      sendOsdMode(context, kOsdPromptChanged);
      break;
    case 2:
      if (o->typedNumber > o->maxima[k]) {
        o->digitCount = 1;
        o->typedNumber /= 10;
        sendOsdMode(context, kOsdPromptChanged);
      } else {
        o->prompt[2] = digitChar(digit);
        setCategory(context, category, o->typedNumber);
      }
      sendOsdMode(context, kOsdEntryEnded);
      break;
    default:
      break;
  }
  sendOsdMode(context, kOsdCodesChanged);
  sendOsdMode(context, kOsdShow);
}

}  // namespace

void setOsdRange(OsdTextRecord* record, int32_t category, int32_t maximum) {
  if (category < 0 || category >= kSettingCount) return;
  record->maxima[category] = maximum;
  char* r = record->ranges[category];
  r[0] = ' ';
  r[1] = '[';
  r[2] = '0';
  r[3] = '0';
  r[4] = '-';
  r[5] = digitChar(maximum / 10);
  r[6] = digitChar(maximum);
  r[7] = ']';
  r[8] = '\0';
}

void writeOsdCode(OsdTextRecord* record, int32_t value, char letter, int32_t position) {
  if (position < 0 || position > static_cast<int32_t>(sizeof record->codes) - kOsdCodeLength) return;
  record->codes[position] = letter;
  record->codes[position + 1] = digitChar(value / 10);
  record->codes[position + 2] = digitChar(value);
}

OsdTextRecord* osdTextRecord(EngineContext* context) { return &context->osdText; }

void engineKey(EngineContext* context, float now, uint16_t key) {
  if (!engineIsLive(context)) return;
  advanceTicks(context, now);
  handleKey(context, key);
}

void handleKey(EngineContext* context, uint16_t key) {
  const uint16_t upper = key >= 'a' && key <= 'z' ? static_cast<uint16_t>(key - 'a' + 'A') : key;
  runCommand(context, upper);
  runEntry(context, upper);
}

}  // namespace mb
