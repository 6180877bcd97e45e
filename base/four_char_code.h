// Four characters as one 32-bit word, the first character in the most significant byte: the
// player's message codes and the preference record's marker words.
#pragma once

#include <cstdint>

namespace mb {

constexpr uint32_t fourCharCode(const char (&text)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

}  // namespace mb
