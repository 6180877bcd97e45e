// The player's side of one plug-in: its registration through the player's callback, the player's
// window, and a session of messages to the plug-in's handler with frames played at a steady rate.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/player_records.h"
#include "player/capture.h"
#include "player/options.h"

namespace player {

using PluginMain = int32_t(__cdecl*)(uint32_t code, void* record);

constexpr int kFramePeriodMs = 25;

// What the player keeps of the registration.
struct Registration {
  int messages = 0;
  uint8_t bytes[sizeof(mb::VisualPluginRegistration)] = {};
  mb::PluginHandler handler = nullptr;
  void* refCon = nullptr;

  std::string name() const;
};

// The player's procedure: its cookie is a Registration.
int32_t __cdecl playerProc(void* cookie, uint32_t code, void* message);
// Prints the registration and checks every byte of it; expectName, when not empty, is the name.
void printRegistration(const Registration& registration, const std::string& expectName);

HWND createPlayerWindow(int width, int height, bool visible);
void resizeClient(HWND window, int width, int height);
void pumpMessages();

// Frames of 2 x 512 spectrum values from a file; empty when it cannot be read.
std::vector<uint8_t> loadRenderData(const std::string& path);

class Session {
 public:
  explicit Session(mb::PluginHandler handler) : handler_(handler) {}

  // Sends a message and prints the answer.
  int32_t send(uint32_t code, void* message);
  // 'init' to the handler: the plug-in state.
  bool init();
  int32_t show(HWND window, int width, int height) { return sendWindow(mb::msg::kShow, window, width, height); }
  int32_t sendWindow(uint32_t code, HWND window, int width, int height);
  // 'vply' for the first track, 'ctrk' after it; every other track comes with a stream record.
  void track(const char* name, const char* artist, const char* album);
  void key(char character);
  // One frame period: render data (from data, or the built-in signal when it is empty), then idle
  // time. Answers are not printed (there are many).
  void frame(int n, const std::vector<uint8_t>& data);

  void* state() const { return state_; }

 private:
  mb::PluginHandler handler_;
  void* state_ = nullptr;
  int trackNumber_ = 0;
};

// The most pixels not black in one capture: anywhere, and below the debug lines.
struct Seen {
  int anyLit = 0;
  int composed = 0;
};

// Plays frames first..first+count-1 at the steady rate, with the keys the options type before
// them, capturing every captureEvery-th one and those of captureAt.
void play(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data, int first, int count,
          int width, int height, std::vector<Picture>& captures, Seen& seen);
// One frame period each for two plug-ins shown at once.
void playBoth(Session& a, Session& b, const std::vector<uint8_t>& data, int& played, int count);

}  // namespace player
