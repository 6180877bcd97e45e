#include "host/registration.h"

#include <cstring>

namespace mb {

void setPluginVersion(uint8_t (&field)[4], uint8_t major, uint8_t minor, uint8_t stage, uint8_t nonRelease) {
  field[0] = major;
  field[1] = minor;
  field[2] = stage;
  field[3] = nonRelease;
}

void buildRegistration(VisualPluginRegistration& message, const char* name, int32_t majorVersion, int32_t minorVersion,
                       PluginHandler handler) {
  std::memset(&message, 0, sizeof message);
  uint8_t length = 0;
  if (name) {
    while (name[length] != '\0' && length < kMaxPluginNameLength) {
      message.name[1 + length] = static_cast<uint8_t>(name[length]);
      ++length;
    }
  }
  message.name[0] = length;
  message.options = kRegistrationOptions;
  message.creator = kRegistrationCreator;
  setPluginVersion(message.version, static_cast<uint8_t>(majorVersion), static_cast<uint8_t>(minorVersion), 0, 0);
  // The player is 32-bit: its handler field is the address as a 32-bit word.
  message.handler = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handler));
  message.handlerRefCon = 0;
  message.timeBetweenData = 0xFFFFFFFFu;
  message.waveformChannels = 0;
  message.spectrumChannels = 2;
  message.minWidth = 64;
  message.minHeight = 64;
  message.maxWidth = 0x7FFF;
  message.maxHeight = 0x7FFF;
}

int32_t sendPlayerMessage(void* cookie, PlayerProc proc, uint32_t code, uint32_t majorVersion, uint32_t minorVersion,
                          void* message) {
  uint32_t own[sizeof(VisualPluginRegistration) / 4] = {};
  uint32_t* words = message ? static_cast<uint32_t*>(message) : own;
  words[0] = majorVersion;
  words[1] = minorVersion;
  words[2] = sizeof(VisualPluginRegistration);
  return proc(cookie, code, words);
}

int32_t registerVisualPlugin(void* cookie, PlayerProc proc, VisualPluginRegistration& message) {
  return sendPlayerMessage(cookie, proc, msg::kRegister, kRegistrationMajorVersion, kRegistrationMinorVersion,
                           &message);
}

}  // namespace mb
