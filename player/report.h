// What the stand-in player prints about its checks: failures counted for the exit status, and
// message codes and texts in a printable form.
#pragma once

#include <cstdint>
#include <string>

namespace player {

// Prints "FAIL: what" and counts the failure.
void fail(const std::string& what);
int failures();

// The four characters of a message code.
std::string codeText(uint32_t code);
// A text for the log: bytes outside ASCII as \xNN.
std::string printable(const std::string& text);

}  // namespace player
