#include "engine/keys.h"

#include "engine/context.h"
#include "engine/engine.h"
#include "engine/tick.h"

namespace mb {

namespace {

char digit(int32_t value) {
  const int32_t d = value % 10;
  return static_cast<char>('0' + (d < 0 ? -d : d));
}

}  // namespace

void setOsdRange(OsdTextRecord* record, int32_t category, int32_t maximum) {
  if (category < 0 || category >= kSettingCount) return;
  record->maxima[category] = maximum;
  char* range = record->ranges[category];
  range[0] = ' ';
  range[1] = '[';
  range[2] = '0';
  range[3] = '0';
  range[4] = '-';
  range[5] = digit(maximum / 10);
  range[6] = digit(maximum);
  range[7] = ']';
  range[8] = '\0';
}

void writeOsdCode(OsdTextRecord* record, int32_t value, char letter, int32_t position) {
  if (position < 0 || position > static_cast<int32_t>(sizeof record->codes) - 3) return;
  record->codes[position] = letter;
  record->codes[position + 1] = digit(value / 10);
  record->codes[position + 2] = digit(value);
}

OsdTextRecord* osdTextRecord(EngineContext* context) { return &context->osdText; }

void engineKey(EngineContext* context, float now, uint16_t) {
  if (!engineIsLive(context)) return;
  advanceTicks(context, now);
  // The command table and the letter-and-digits entry act on the key from here.
}

}  // namespace mb
