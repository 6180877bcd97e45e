// Key commands and the settings-overlay text. engineKey hands every key event to handleKey after
// advancing; single keys step the settings, a category letter followed by two digits sets one, and
// '=' followed by the debug access number and a digit sets the debug mode. The settings overlay reads
// the texts kept here through osdTextRecord.
#pragma once

#include "engine/settings.h"
#include "engine/types.h"

namespace mb {

struct EngineContext;

// The overlay's texts and the state of a letter-and-digits entry (the context's osdText field).
struct OsdTextRecord {
  char codes[15];       // five codes "B01T02P00L00I05", one per category at 3 x category; no NUL
  char ranges[5][9];    // per category " [00-05]" and a NUL
  int32_t highlight;    // category being entered, 0..4; kNoHighlight when none
  char prompt[4];       // category letter and two of '_' or a typed digit, then a NUL
  int32_t maxima[5];    // category maxima: 5, 12, effect maximum, viewpoint maximum, 8
  int32_t inputTarget;  // an InputTarget value
  int32_t digitCount;   // digits typed since the last non-digit key
  int32_t typedNumber;  // those digits as a number
  int32_t debugMode;    // 1, 3, 4 and 5 draw the profiling overlay
};

constexpr int32_t kNoHighlight = 5;
constexpr int32_t kDebugAccessNumber = 7315;

// What the digits typed next are for.
enum InputTarget : int32_t {
  kInputNone = 0,
  // 1..5: the categories B, T, P, L, I (category + 1)
  kInputDebugAccess = 6,  // the debug access number is being typed
  kInputDebugMode = 7,    // the debug mode is being typed
};

// Starts the record as engineInit needs it: no entry, no highlight, debug mode 0, empty prompt, and
// the ranges and maxima of the five categories.
void initOsdText(OsdTextRecord* record, int32_t effectMaximum, int32_t viewpointMaximum);

void setOsdRange(OsdTextRecord* record, int32_t category, int32_t maximum);
void writeOsdCode(OsdTextRecord* record, int32_t value, char letter, int32_t position);
OsdTextRecord* osdTextRecord(EngineContext* context);

// The key handling of engineKey, after the advance: the command table, then the entry.
void handleKey(EngineContext* context, uint16_t key);

}  // namespace mb
