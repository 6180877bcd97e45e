// Registration of the visualizer with the player: the 'rvis' message and the calls that send it.
#pragma once

#include <cstdint>

#include "host/player_records.h"

namespace mb {

constexpr uint32_t kRegistrationMajorVersion = 10;
constexpr uint32_t kRegistrationMinorVersion = 5;
constexpr uint32_t kRegistrationOptions = 0x28;        // wants idle messages, has a configuration dialog
constexpr uint32_t kRegistrationCreator = 0x3F3F3F3F;  // '????'
constexpr int32_t kMaxPluginNameLength = 63;           // the name field holds a length byte and 63 characters

// Stores the four version bytes in this order.
void setPluginVersion(uint8_t (&field)[4], uint8_t major, uint8_t minor, uint8_t stage, uint8_t nonRelease);

// Fills the registration message (zero-filled first) for the plug-in name, its version and the
// message handler. A name longer than the field allows is cut at kMaxPluginNameLength characters.
void buildRegistration(VisualPluginRegistration& message, const char* name, int32_t majorVersion, int32_t minorVersion,
                       PluginHandler handler);

// Writes the major and minor versions and the size 124 into the message's first three words and
// calls the player's procedure with it; without a message a zero-filled one of its own is sent.
// Returns the player's status.
int32_t sendPlayerMessage(void* cookie, PlayerProc proc, uint32_t code, uint32_t majorVersion, uint32_t minorVersion,
                          void* message);

// Sends the registration with 'rvis' and version 10.5; returns the player's status.
int32_t registerVisualPlugin(void* cookie, PlayerProc proc, VisualPluginRegistration& message);

}  // namespace mb
