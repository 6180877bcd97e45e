// The media player's side of the plug-in interface: message codes, status values and the records
// exchanged with the player, declared field by field at the player's byte offsets (little-endian).
//
// The player is a 32-bit Windows program: its pointers and window handles are four bytes wide, and
// the offsets asserted below are those of that layout. Records without pointers have the same
// layout in every build; records that carry pointers keep their field order in a 64-bit build
// (the native tests), where the pointer fields are naturally eight bytes wide.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/four_char_code.h"

namespace mb {

namespace msg {
constexpr uint32_t kInit = fourCharCode("init");
constexpr uint32_t kCleanup = fourCharCode("clr ");
constexpr uint32_t kRegister = fourCharCode("rvis");
constexpr uint32_t kShow = fourCharCode("show");
constexpr uint32_t kSetWindow = fourCharCode("swin");
constexpr uint32_t kHide = fourCharCode("hide");
constexpr uint32_t kIdle = fourCharCode("null");
constexpr uint32_t kRenderData = fourCharCode("vrnd");
constexpr uint32_t kConfigure = fourCharCode("cnfg");
constexpr uint32_t kChangeTrack = fourCharCode("ctrk");
constexpr uint32_t kPlay = fourCharCode("vply");
constexpr uint32_t kStop = fourCharCode("vstp");
constexpr uint32_t kPause = fourCharCode("vpau");
constexpr uint32_t kUnpause = fourCharCode("vunp");
constexpr uint32_t kEvent = fourCharCode("vevt");
constexpr uint32_t kSetPosition = fourCharCode("setp");
constexpr uint32_t kTurnOff = fourCharCode("voff");
constexpr uint32_t kTurnOn = fourCharCode("von ");
constexpr uint32_t kUpdate = fourCharCode("vupd");
}  // namespace msg

static_assert(msg::kInit == 0x696E6974u);
static_assert(msg::kCleanup == 0x636C7220u);
static_assert(msg::kRegister == 0x72766973u);

// Status values answered to the player.
constexpr int32_t kStatusOk = 0;
constexpr int32_t kStatusUnhandled = -4;
constexpr int32_t kStatusOutOfMemory = -108;

// Every function of the interface uses the C calling convention of the platform (cdecl on i686),
// the convention a C declaration gets when it names none.
#if defined(_WIN32) && defined(__i386__)
#define MB_PLAYER_CALL __cdecl
#else
#define MB_PLAYER_CALL
#endif

// The player's procedure, called with its cookie to register the plug-in.
using PlayerProc = int32_t(MB_PLAYER_CALL*)(void* cookie, uint32_t code, void* message);
// The plug-in's message handler, registered with the player.
using PluginHandler = int32_t(MB_PLAYER_CALL*)(uint32_t code, void* message, void* refCon);

// The record handed to the plug-in's entry point with 'init'. Nothing is written into it.
struct PlayerInitRecord {
  uint32_t majorVersion;
  uint32_t minorVersion;
  void* cookie;
  PlayerProc proc;
};

// The registration message sent with 'rvis'. The player is 32-bit, so the handler's address is a
// 32-bit field (in a 64-bit build it holds the low half of the address and is not used).
struct VisualPluginRegistration {
  uint32_t majorVersion;  // 10
  uint32_t minorVersion;  // 5
  uint32_t messageSize;   // 124
  uint8_t name[64];       // length byte, then the characters; the rest zero
  uint32_t options;       // 0x28: wants idle messages, has a configuration dialog
  uint32_t creator;       // '????'
  uint8_t version[4];     // major, minor, stage, non-release build
  uint32_t handler;
  uint32_t handlerRefCon;
  uint32_t timeBetweenData;  // 0xFFFFFFFF: as often as possible
  uint32_t waveformChannels;
  uint32_t spectrumChannels;
  int16_t minWidth;
  int16_t minHeight;
  int16_t maxWidth;
  int16_t maxHeight;
  uint16_t minFullScreenDepth;
  uint16_t maxFullScreenDepth;
  uint16_t windowAlignment;
  uint8_t rest[2];
};
static_assert(sizeof(VisualPluginRegistration) == 124);
static_assert(offsetof(VisualPluginRegistration, majorVersion) == 0);
static_assert(offsetof(VisualPluginRegistration, minorVersion) == 4);
static_assert(offsetof(VisualPluginRegistration, messageSize) == 8);
static_assert(offsetof(VisualPluginRegistration, name) == 12);
static_assert(offsetof(VisualPluginRegistration, options) == 76);
static_assert(offsetof(VisualPluginRegistration, creator) == 80);
static_assert(offsetof(VisualPluginRegistration, version) == 84);
static_assert(offsetof(VisualPluginRegistration, handler) == 88);
static_assert(offsetof(VisualPluginRegistration, handlerRefCon) == 92);
static_assert(offsetof(VisualPluginRegistration, timeBetweenData) == 96);
static_assert(offsetof(VisualPluginRegistration, waveformChannels) == 100);
static_assert(offsetof(VisualPluginRegistration, spectrumChannels) == 104);
static_assert(offsetof(VisualPluginRegistration, minWidth) == 108);
static_assert(offsetof(VisualPluginRegistration, minHeight) == 110);
static_assert(offsetof(VisualPluginRegistration, maxWidth) == 112);
static_assert(offsetof(VisualPluginRegistration, maxHeight) == 114);
static_assert(offsetof(VisualPluginRegistration, minFullScreenDepth) == 116);
static_assert(offsetof(VisualPluginRegistration, maxFullScreenDepth) == 118);
static_assert(offsetof(VisualPluginRegistration, windowAlignment) == 120);
static_assert(offsetof(VisualPluginRegistration, rest) == 122);

// The handler's 'init' message: the plug-in writes its state's address as the reference constant
// that the player hands back with every later message. The first 24 bytes are not read.
struct PlayerStateInitMessage {
  uint8_t unread[24];
  void* refCon;
};

// 'show' and 'swin': the window and the drawing rectangle in its client area.
struct PlayerWindowMessage {
  void* window;
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

// 'vrnd': the render data, of which the plug-in reads the first half of each spectrum channel.
struct PlayerRenderData {
  uint8_t unread[1026];
  uint8_t spectrum[2][512];
};
static_assert(sizeof(PlayerRenderData) == 2050);
static_assert(offsetof(PlayerRenderData, spectrum) == 1026);
static_assert(offsetof(PlayerRenderData, spectrum[1]) == 1538);

struct PlayerRenderMessage {
  const PlayerRenderData* data;
};

// 'vevt': the event record; the character code is the low byte of the 32-bit message word that
// follows the 16-bit event kind (unaligned, hence bytes).
struct PlayerEventRecord {
  uint8_t kind[2];
  uint8_t message[4];
};
static_assert(sizeof(PlayerEventRecord) == 6);
static_assert(offsetof(PlayerEventRecord, message) == 2);

struct PlayerEventMessage {
  const PlayerEventRecord* event;
};

// Track and stream records of 'vply' and 'ctrk'. Texts are length-prefixed: one length byte, then
// that many characters.
struct PlayerTrackRecord {
  uint8_t unread0[8];
  uint8_t name[256];
  uint8_t fileName[256];
  uint8_t artist[256];
  uint8_t album[256];
  uint8_t genre[256];
  uint8_t kind[256];
  int32_t trackNumber;
  int32_t numTracks;
  uint8_t unread1[260];
  uint8_t comments[256];
  int32_t totalTimeInMS;
  int32_t startTimeInMS;
  int32_t stopTimeInMS;
  uint8_t unread2[4];
  int32_t bitRate;
  int32_t sampleRateFixed;
};
static_assert(sizeof(PlayerTrackRecord) == 2092);
static_assert(offsetof(PlayerTrackRecord, name) == 8);
static_assert(offsetof(PlayerTrackRecord, fileName) == 264);
static_assert(offsetof(PlayerTrackRecord, artist) == 520);
static_assert(offsetof(PlayerTrackRecord, album) == 776);
static_assert(offsetof(PlayerTrackRecord, genre) == 1032);
static_assert(offsetof(PlayerTrackRecord, kind) == 1288);
static_assert(offsetof(PlayerTrackRecord, trackNumber) == 1544);
static_assert(offsetof(PlayerTrackRecord, numTracks) == 1548);
static_assert(offsetof(PlayerTrackRecord, comments) == 1812);
static_assert(offsetof(PlayerTrackRecord, totalTimeInMS) == 2068);
static_assert(offsetof(PlayerTrackRecord, startTimeInMS) == 2072);
static_assert(offsetof(PlayerTrackRecord, stopTimeInMS) == 2076);
static_assert(offsetof(PlayerTrackRecord, bitRate) == 2084);
static_assert(offsetof(PlayerTrackRecord, sampleRateFixed) == 2088);

struct PlayerStreamRecord {
  uint8_t unread[4];
  uint8_t streamTitle[256];
  uint8_t streamURL[256];
  uint8_t streamMessage[256];
};
static_assert(sizeof(PlayerStreamRecord) == 772);
static_assert(offsetof(PlayerStreamRecord, streamTitle) == 4);
static_assert(offsetof(PlayerStreamRecord, streamURL) == 260);
static_assert(offsetof(PlayerStreamRecord, streamMessage) == 516);

struct PlayerTrackMessage {
  const PlayerTrackRecord* track;
  const PlayerStreamRecord* stream;
};

// The layouts of the records that carry pointers, in the player's own (32-bit) build.
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(PlayerInitRecord) == 16);
static_assert(offsetof(PlayerInitRecord, cookie) == 8);
static_assert(offsetof(PlayerInitRecord, proc) == 12);
static_assert(sizeof(PlayerStateInitMessage) == 28);
static_assert(offsetof(PlayerStateInitMessage, refCon) == 24);
static_assert(sizeof(PlayerWindowMessage) == 12);
static_assert(offsetof(PlayerWindowMessage, window) == 0);
static_assert(offsetof(PlayerWindowMessage, top) == 4);
static_assert(offsetof(PlayerWindowMessage, left) == 6);
static_assert(offsetof(PlayerWindowMessage, bottom) == 8);
static_assert(offsetof(PlayerWindowMessage, right) == 10);
static_assert(sizeof(PlayerRenderMessage) == 4);
static_assert(sizeof(PlayerEventMessage) == 4);
static_assert(sizeof(PlayerTrackMessage) == 8);
static_assert(offsetof(PlayerTrackMessage, track) == 0);
static_assert(offsetof(PlayerTrackMessage, stream) == 4);
#endif

}  // namespace mb
