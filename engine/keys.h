// Key commands and the settings-overlay text that the key handler keeps and the overlay reads.
// Single keys step the settings, a category letter followed by two digits sets one, and '='
// followed by the debug access number and a digit sets the debug mode.
#pragma once

#include "base/types.h"
#include "engine/settings.h"

namespace mb {

struct EngineContext;

constexpr int32_t kSettingCount = kSettingCategoryCount;
constexpr int32_t kOsdCodeLength = 3;  // a category letter and two digits
constexpr int32_t kNoHighlight = 5;
constexpr int32_t kDebugAccessNumber = 7315;

// What the digits typed next are for (OsdTextRecord::inputTarget); 1..5 are the categories
// B, T, P, L, I (category + 1).
constexpr int32_t kInputNone = 0;
constexpr int32_t kInputDebugAccess = 6;
constexpr int32_t kInputDebugMode = 7;

struct OsdTextRecord {
  char codes[kSettingCount * kOsdCodeLength];  // five 3-character codes "B01T02P00L00I05", no NUL of its own
  char ranges[kSettingCount][9];               // per category " [00-05]" and a NUL
  int32_t highlight;                           // category being entered, 0..4; 5 none
  char prompt[kOsdCodeLength + 1];             // the category letter and two characters, then a NUL
  int32_t maxima[kSettingCount];               // category maxima
  int32_t inputTarget;                         // 0 none, 1..5 categories B T P L I, 6 debug access number, 7 debug mode
  int32_t digitCount;
  int32_t typedNumber;
  int32_t debugMode;  // 1, 3, 4 and 5 draw the profiling overlay
};

void setOsdRange(OsdTextRecord* record, int32_t category, int32_t maximum);
void writeOsdCode(OsdTextRecord* record, int32_t value, char letter, int32_t position);
OsdTextRecord* osdTextRecord(EngineContext* context);

// The key handling of engineKey, after its advance: the command table, then the entry.
void handleKey(EngineContext* context, uint16_t key);

}  // namespace mb
