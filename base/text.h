// Helpers for NUL-terminated single-byte texts and for filling memory. They never allocate.
#pragma once

#include "base/types.h"

namespace mb {

bool textEquals(const char* a, const char* b);
int32_t textLength(const char* text);
const char* textCopy(char* destination, int32_t size, const char* source);
const char* textAppend(char* destination, int32_t size, const char* source);
void formatDecimal(int32_t value, char* buffer, int32_t width);
void zeroBytes(void* block, size_t byteCount);

// The build's edition (0 welkan .. 7 novik), set once when the plug-in registers.
constexpr int32_t kEditionCount = 8;
void setEditionIndex(int32_t edition);
int32_t editionIndex();
const char* editionName();

}  // namespace mb
