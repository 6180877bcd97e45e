// Helpers for NUL-terminated texts and for filling memory. They never allocate.
#pragma once

#include "base/types.h"

namespace mb {

bool textEquals(const char* a, const char* b);
int32_t textLength(const char* text);
const char* textCopy(char* destination, int32_t size, const char* source);
const char* textAppend(char* destination, int32_t size, const char* source);
void formatDecimal(int32_t value, char* buffer, int32_t width);
void zeroBytes(void* block, size_t byteCount);

// Whether the byte starts a two-byte character of the Shift-JIS code page (0x81-0x9F, 0xE0-0xFC).
// Every other byte, half-width katakana (0xA1-0xDF) included, is a character of its own.
inline bool isShiftJisLeadByte(uint8_t byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// The build's edition (0 welkan .. 7 novik), set once when the plug-in registers.
constexpr int32_t kEditionCount = 8;
void setEditionIndex(int32_t edition);
int32_t editionIndex();
const char* editionName();

}  // namespace mb
