#include "player/report.h"

#include <cstdio>

namespace player {

namespace {
int gFailures = 0;
}  // namespace

void fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  ++gFailures;
}

int failures() { return gFailures; }

std::string codeText(uint32_t code) {
  char text[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                  static_cast<char>(code), 0};
  return text;
}

std::string printable(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, byte >= 0x20 && byte < 0x7F ? "%c" : "\\x%02X", byte);
    out += escaped;
  }
  return out;
}

}  // namespace player
