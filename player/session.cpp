#include "player/session.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "player/report.h"

namespace player {

namespace msg = mb::msg;

namespace {

// The built-in signal: a beat every half second over a slowly moving pair of tones.
void syntheticFrame(int frame, uint8_t (&spectrum)[2][512]) {
  const int beat = frame % 20;
  const int toneA = 20 + (frame * 3) % 200;
  const int toneB = 60 + (frame * 5) % 180;
  for (int channel = 0; channel < 2; ++channel) {
    for (int i = 0; i < 512; ++i) {
      int level = 0;
      if (i < 24) level += 220 - beat * 10 - i * 2;  // the beat in the low bands
      const int da = i - toneA - channel * 4;
      const int db = i - toneB;
      if (da > -6 && da < 6) level += 180 - da * da * 5;
      if (db > -4 && db < 4) level += 140 - db * db * 8;
      level += (i * 7 + frame * 13) % 23;  // a little noise
      spectrum[channel][i] = static_cast<uint8_t>(level < 0 ? 0 : (level > 255 ? 255 : level));
    }
  }
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    ValidateRect(window, nullptr);  // the plug-in draws; nothing to paint here
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(window, message, wParam, lParam);
}

void putCounted(uint8_t (&field)[256], const char* text) {
  const size_t n = std::strlen(text) > 255 ? 255 : std::strlen(text);
  field[0] = static_cast<uint8_t>(n);
  std::memcpy(field + 1, text, n);
}

}  // namespace

std::string Registration::name() const {
  const auto* record = reinterpret_cast<const mb::VisualPluginRegistration*>(bytes);
  return std::string(reinterpret_cast<const char*>(record->name + 1), record->name[0]);
}

int32_t __cdecl playerProc(void* cookie, uint32_t code, void* message) {
  auto* registration = static_cast<Registration*>(cookie);
  if (code != msg::kRegister || !message) return mb::kStatusUnhandled;
  ++registration->messages;
  std::memcpy(registration->bytes, message, sizeof registration->bytes);
  const auto* record = static_cast<const mb::VisualPluginRegistration*>(message);
  registration->handler = reinterpret_cast<mb::PluginHandler>(static_cast<uintptr_t>(record->handler));
  registration->refCon = reinterpret_cast<void*>(static_cast<uintptr_t>(record->handlerRefCon));
  return mb::kStatusOk;
}

void printRegistration(const Registration& registration, const std::string& expectName) {
  const auto* record = reinterpret_cast<const mb::VisualPluginRegistration*>(registration.bytes);
  const std::string name = registration.name();
  std::printf("registration: %d message(s), name \"%s\" (%u characters), version %u.%u.%u.%u\n", registration.messages,
              name.c_str(), record->name[0], record->version[0], record->version[1], record->version[2],
              record->version[3]);
  std::printf("registration bytes:");
  for (size_t i = 0; i < sizeof registration.bytes; ++i) {
    std::printf("%s%02X", i % 16 == 0 ? "\n  " : " ", registration.bytes[i]);
  }
  std::printf("\n");
  if (registration.messages != 1) fail("expected exactly one registration");
  if (record->majorVersion != 10 || record->minorVersion != 5 || record->messageSize != 124) {
    fail("registration header is not 10.5 / 124");
  }
  if (record->version[0] != 3 || record->version[1] != 0) fail("plug-in version is not 3.0");
  if (record->options != 0x28 || record->spectrumChannels != 2 || record->waveformChannels != 0) {
    fail("registration options or channels");
  }
  if (!registration.handler) fail("no message handler registered");
  if (!expectName.empty() && name != expectName) fail("name is not \"" + expectName + "\"");

  // Every byte as the interface fixes it, the handler's address (bytes 88-91) taken as received.
  uint8_t expected[sizeof(mb::VisualPluginRegistration)] = {};
  auto put = [&expected](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) expected[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(0, 10, 4);
  put(4, 5, 4);
  put(8, 124, 4);
  const std::string expectedName = expectName.empty() ? name : expectName;
  expected[12] = static_cast<uint8_t>(expectedName.size());
  std::memcpy(expected + 13, expectedName.data(), expectedName.size() < 63 ? expectedName.size() : 63);
  put(76, 0x28, 4);
  put(80, 0x3F3F3F3F, 4);
  expected[84] = 3;
  std::memcpy(expected + 88, registration.bytes + 88, 4);
  put(96, 0xFFFFFFFF, 4);
  put(104, 2, 4);
  put(108, 64, 2);
  put(110, 64, 2);
  put(112, 0x7FFF, 2);
  put(114, 0x7FFF, 2);
  for (size_t i = 0; i < sizeof expected; ++i) {
    if (registration.bytes[i] != expected[i]) {
      char at[96];
      std::snprintf(at, sizeof at, "registration byte %u is %02X, not %02X", static_cast<unsigned>(i),
                    registration.bytes[i], expected[i]);
      fail(at);
    }
  }
}

HWND createPlayerWindow(int width, int height, bool visible) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = windowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "MirabeluneStandinPlayer";
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  RegisterClassA(&windowClass);
  RECT frame = {0, 0, width, height};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window =
      CreateWindowA("MirabeluneStandinPlayer", "Stand-in player", WS_OVERLAPPEDWINDOW, 40, 40, frame.right - frame.left,
                    frame.bottom - frame.top, nullptr, nullptr, windowClass.hInstance, nullptr);
  if (window) {
    ShowWindow(window, visible ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
    UpdateWindow(window);
  }
  return window;
}

void resizeClient(HWND window, int width, int height) {
  RECT frame = {0, 0, width, height};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void pumpMessages() {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

std::vector<uint8_t> loadRenderData(const std::string& path) {
  std::vector<uint8_t> data;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return data;
  uint8_t chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) data.insert(data.end(), chunk, chunk + n);
  std::fclose(file);
  data.resize(data.size() / 1024 * 1024);
  return data;
}

int32_t Session::send(uint32_t code, void* message) {
  const int32_t answer = handler_(code, message, state_);
  std::printf("answer '%s' = %d\n", codeText(code).c_str(), answer);
  return answer;
}

bool Session::init() {
  mb::PlayerStateInitMessage message = {};
  if (send(msg::kInit, &message) != mb::kStatusOk || !message.refCon) {
    fail("the handler's 'init' created no state");
    return false;
  }
  state_ = message.refCon;
  return true;
}

int32_t Session::sendWindow(uint32_t code, HWND window, int width, int height) {
  mb::PlayerWindowMessage message = {window, 0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
  return send(code, &message);
}

void Session::track(const char* name, const char* artist, const char* album) {
  static mb::PlayerTrackRecord record;
  static mb::PlayerStreamRecord stream;
  std::memset(&record, 0, sizeof record);
  std::memset(&stream, 0, sizeof stream);
  putCounted(record.name, name);
  putCounted(record.artist, artist);
  putCounted(record.album, album);
  putCounted(record.fileName, "track.wav");
  putCounted(record.genre, "Test");
  putCounted(record.kind, "WAV audio file");
  record.trackNumber = ++trackNumber_;
  record.numTracks = 12;
  record.totalTimeInMS = 180000;
  record.stopTimeInMS = 180000;
  record.bitRate = 1411;
  record.sampleRateFixed = 44100 << 16;
  putCounted(stream.streamTitle, "Stand-in radio");
  mb::PlayerTrackMessage message = {&record, trackNumber_ % 2 ? nullptr : &stream};
  send(trackNumber_ == 1 ? msg::kPlay : msg::kChangeTrack, &message);
}

void Session::key(char character) {
  mb::PlayerEventRecord event = {{3, 0}, {static_cast<uint8_t>(character), 0, 0, 0}};  // kind 3: key down
  mb::PlayerEventMessage message = {&event};
  if (send(msg::kEvent, &message) != mb::kStatusUnhandled) fail("a key event did not answer -4");
}

void Session::frame(int n, const std::vector<uint8_t>& data) {
  static mb::PlayerRenderData render;
  if (data.empty()) {
    syntheticFrame(n, render.spectrum);
  } else {
    const size_t frames = data.size() / 1024;
    std::memcpy(render.spectrum, &data[(static_cast<size_t>(n) % frames) * 1024], 1024);
  }
  mb::PlayerRenderMessage message = {&render};
  if (handler_(msg::kRenderData, &message, state_) != mb::kStatusOk) fail("'vrnd' answered non-zero");
  if (handler_(msg::kIdle, nullptr, state_) != mb::kStatusOk) fail("'null' answered non-zero");
}

void play(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data, int first, int count,
          int width, int height, std::vector<Picture>& captures, Seen& seen) {
  DWORD next = GetTickCount();
  for (int n = first; n < first + count; ++n) {
    pumpMessages();
    for (const auto& [at, keys] : options.keysAt) {
      if (at != n + 1) continue;
      for (char c : keys) session.key(c);
    }
    session.frame(n, data);
    bool chosen = options.captureEvery > 0 && (n + 1) % options.captureEvery == 0;
    for (int at : options.captureAt) chosen = chosen || at == n + 1;
    if (chosen) {
      pumpMessages();
      Picture picture = captureClient(window, width, height);
      const int lit = nonBlackPixels(picture);
      const int composed = nonBlackPixels(picture, kBelowDebugLines);
      if (composed > seen.composed) seen.composed = composed;
      if (lit > seen.anyLit) seen.anyLit = lit;
      std::printf("frame %d: %d of %d pixels not black, %d below the debug lines\n", n + 1, lit, width * height,
                  composed);
      if (!options.captureDir.empty()) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%04d.bmp", n + 1);
        writeBmp(options.captureDir + name, picture);
      }
      captures.push_back(std::move(picture));
    }
    next += kFramePeriodMs;
    const DWORD now = GetTickCount();
    if (static_cast<int32_t>(next - now) > 0) Sleep(next - now);
  }
}

void playBoth(Session& a, Session& b, const std::vector<uint8_t>& data, int& played, int count) {
  for (int n = 0; n < count; ++n, ++played) {
    pumpMessages();
    a.frame(played, data);
    b.frame(played, data);
    Sleep(kFramePeriodMs);
  }
}

}  // namespace player
