#include "base/text.h"

#include <cstring>

namespace mb {

namespace {

int32_t gEdition = 0;

constexpr const char* kEditionNames[kEditionCount] = {"welkan", "quorim", "zavino", "dumeri",
                                                      "prael",  "taselo", "brelty", "novik"};

}  // namespace

bool textEquals(const char* a, const char* b) {
  if (!a || !b) return false;
  return std::strcmp(a, b) == 0;
}

int32_t textLength(const char* text) {
  if (!text) return 0;
  return static_cast<int32_t>(std::strlen(text));
}

const char* textCopy(char* destination, int32_t size, const char* source) {
  // A buffer of no bytes has no room even for the NUL: nothing is written.
  if (!destination || !source || size <= 0) return source;
  int32_t n = 0;
  while (*source && n < size - 1) destination[n++] = *source++;
  destination[n] = '\0';
  return source;
}

const char* textAppend(char* destination, int32_t size, const char* source) {
  if (!destination || !source || size <= 0) return source;
  int32_t used = 0;
  while (used < size && destination[used]) ++used;
  if (used >= size) return source;  // not terminated within the buffer: leave it alone
  return textCopy(destination + used, size - used, source);
}

void formatDecimal(int32_t value, char* buffer, int32_t width) {
  if (width < 0) return;
  if (width > 0) {
    // Negative values (a wrapped timing difference, say) are written as their unsigned form.
    uint32_t v = static_cast<uint32_t>(value);
    for (int32_t i = width - 1; i >= 0; --i) {
      buffer[i] = static_cast<char>('0' + v % 10);
      v /= 10;
    }
    return;
  }
  int64_t v = value;
  char digits[12];
  int n = 0;
  const bool negative = v < 0;
  if (negative) v = -v;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  char* out = buffer;
  if (negative) *out++ = '-';
  while (n > 0) *out++ = digits[--n];
  *out = '\0';
}

void zeroBytes(void* block, size_t byteCount) { std::memset(block, 0, byteCount); }

void setEditionIndex(int32_t edition) { gEdition = edition >= 0 && edition < kEditionCount ? edition : 0; }

int32_t editionIndex() { return gEdition; }

const char* editionName() { return kEditionNames[gEdition]; }

}  // namespace mb
