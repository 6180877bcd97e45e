// The stand-in player: a Windows program that loads one visualizer plug-in library and plays the
// media player's part. It registers the plug-in through its own callback, creates the plug-in
// state, shows it in a window of its own, feeds render data at a steady rate with idle calls in
// between, sends track, stream and key messages, resizes the window, hides and cleans up. It can
// capture the window's pixels to BMP files and a contact sheet, and prints what it saw.
//
// Exit status 0 when every check passed, 1 when one failed, 2 on a usage error.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/player_records.h"

namespace {

using mb::PlayerProc;
using mb::PluginHandler;
namespace msg = mb::msg;

using PluginMain = int32_t(__cdecl*)(uint32_t code, void* record);

const char* const kPreferenceKey = "Software\\Korvex\\Mirabelune3";
const char* const kPreferenceValue = "Preference";
constexpr uint32_t kRecordSize = 6184;
constexpr uint32_t kUntouchedByte = 40 + 384 * 15 + 308;  // in a slot no edition uses
constexpr int kFramePeriodMs = 25;

struct Options {
  std::string plugin;
  std::string renderData;    // file of 1024-byte frames (2 x 512 spectrum values); none: synthetic
  std::string captureDir;    // BMP files of captured frames
  std::string contactSheet;  // one BMP of the captured frames side by side
  std::string expectName;
  std::string registry = "keep";  // keep, clear, wrong-size, wrong-type, random
  int frames = 120;
  int captureEvery = 20;
  int width = 320;
  int height = 240;
  bool requirePicture = false;
  bool edgeCases = false;
  bool reshow = false;
  bool debugOverlay = false;             // types the debug entry that makes the engine write its timing lines
  std::vector<int> captureAt;            // frame numbers to capture besides every captureEvery-th
  std::vector<std::string> corruptions;  // stored values to show over after the first session
  bool refuseFirstRead = false;          // shows whose first registry read the plug-in is refused
  std::string secondPlugin;              // another edition shown while this one is, hidden before it
  bool visible = false;
  bool optionsDialog = false;  // opens the options dialog and drives it (OK, Cancel, a 'hide' inside)
  // Keys typed before a frame (frames numbered from 1).
  std::vector<std::pair<int, std::string>> keysAt;
};

int gFailures = 0;

void fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  ++gFailures;
}

std::string codeText(uint32_t code) {
  char text[5] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                  static_cast<char>(code), 0};
  return text;
}

// What the player keeps of the registration.
struct Registration {
  int messages = 0;
  uint8_t bytes[sizeof(mb::VisualPluginRegistration)] = {};
  PluginHandler handler = nullptr;
  void* refCon = nullptr;

  std::string name() const {
    const auto* record = reinterpret_cast<const mb::VisualPluginRegistration*>(bytes);
    return std::string(reinterpret_cast<const char*>(record->name + 1), record->name[0]);
  }
};

int32_t __cdecl playerProc(void* cookie, uint32_t code, void* message) {
  auto* registration = static_cast<Registration*>(cookie);
  if (code != msg::kRegister || !message) return -4;
  ++registration->messages;
  std::memcpy(registration->bytes, message, sizeof registration->bytes);
  const auto* record = static_cast<const mb::VisualPluginRegistration*>(message);
  registration->handler = reinterpret_cast<PluginHandler>(static_cast<uintptr_t>(record->handler));
  registration->refCon = reinterpret_cast<void*>(static_cast<uintptr_t>(record->handlerRefCon));
  return 0;
}

// --- registry -------------------------------------------------------------------------------

struct StoredValue {
  bool present = false;
  DWORD type = 0;
  std::vector<uint8_t> bytes;
};

StoredValue readStoredValue() {
  StoredValue value;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPreferenceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return value;
  DWORD size = 0;
  if (RegQueryValueExA(key, kPreferenceValue, nullptr, &value.type, nullptr, &size) == ERROR_SUCCESS) {
    value.bytes.resize(size);
    if (RegQueryValueExA(key, kPreferenceValue, nullptr, &value.type, value.bytes.data(), &size) == ERROR_SUCCESS) {
      value.present = true;
      value.bytes.resize(size);
    }
  }
  RegCloseKey(key);
  return value;
}

bool writeStoredValue(DWORD type, const std::vector<uint8_t>& bytes) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kPreferenceKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
      ERROR_SUCCESS) {
    return false;
  }
  const bool ok =
      RegSetValueExA(key, kPreferenceValue, 0, type, bytes.data(), static_cast<DWORD>(bytes.size())) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

void clearStoredValue() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPreferenceKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegDeleteValueA(key, kPreferenceValue);
  RegCloseKey(key);
}

// Removes the key itself, so that the plug-in's first save has to create it.
void clearStoredKey() {
  clearStoredValue();
  RegDeleteKeyA(HKEY_CURRENT_USER, kPreferenceKey);
}

bool storedKeyExists() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kPreferenceKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

// A stored record the engine accepted: binary, the record's size, with its magic word "MRBL".
bool isValidRecord(const StoredValue& value) {
  return value.present && value.type == REG_BINARY && value.bytes.size() == kRecordSize && value.bytes[0] == 'L' &&
         value.bytes[1] == 'B' && value.bytes[2] == 'R' && value.bytes[3] == 'M';
}

void printStoredValue(const char* when, const StoredValue& value) {
  if (!value.present) {
    std::printf("registry %s: no value\n", when);
    return;
  }
  std::printf("registry %s: type %lu, %u bytes, %s\n", when, static_cast<unsigned long>(value.type),
              static_cast<unsigned>(value.bytes.size()), isValidRecord(value) ? "a valid record" : "not a record");
}

// The eight edition words, in edition order: the registration name tells the player which slot
// of the record is the plug-in's own.
const char* const kEditionWords[8] = {"welkan", "quorim", "zavino", "dumeri", "prael", "taselo", "brelty", "novik"};
constexpr uint32_t kSlotSize = 384;
constexpr uint32_t kBackgroundInSlot = 260;

uint32_t slotOffset(int edition) { return 40 + kSlotSize * static_cast<uint32_t>(edition); }

// The edition whose word the registration name carries; -1 when none.
int editionOfName(const std::string& name) {
  for (int e = 0; e < 8; ++e) {
    if (name.find(std::string("- ") + kEditionWords[e] + " -") != std::string::npos) return e;
  }
  return -1;
}

int32_t storedBackground(const StoredValue& value, int edition) {
  int32_t background = -1;
  if (value.bytes.size() >= slotOffset(edition) + kSlotSize) {
    std::memcpy(&background, &value.bytes[slotOffset(edition) + kBackgroundInSlot], 4);
  }
  return background;
}

// Checks that `after` is `before` but for the slots of `changed` editions, whose background is
// the next one; `what` names the scenario.
void expectOnlySlotsChanged(const StoredValue& before, const StoredValue& after, const std::vector<int>& changed,
                            const std::string& what) {
  if (!isValidRecord(after) || after.bytes.size() != before.bytes.size()) {
    fail(what + ": no valid record stored");
    return;
  }
  for (int e = 0; e < 16; ++e) {
    const bool own = std::find(changed.begin(), changed.end(), e) != changed.end();
    const bool same = std::memcmp(&before.bytes[slotOffset(e)], &after.bytes[slotOffset(e)], kSlotSize) == 0;
    if (!own && !same) fail(what + ": slot " + std::to_string(e) + " changed");
    if (own && storedBackground(after, e) != (storedBackground(before, e) + 1) % 6) {
      fail(what + ": slot " + std::to_string(e) + " does not hold its change");
    }
  }
  if (std::memcmp(before.bytes.data(), after.bytes.data(), 40) != 0) fail(what + ": the header changed");
  std::printf("%s: only the slots of the changed editions differ\n", what.c_str());
}

// Marks the reserved bytes at the end of every slot, which no edition writes, so that every slot
// of the stored record is recognisable byte for byte.
StoredValue markSlots(StoredValue value) {
  for (int e = 0; e < 16; ++e) {
    for (uint32_t i = 308; i < kSlotSize; ++i) value.bytes[slotOffset(e) + i] = static_cast<uint8_t>(e * 16 + i);
  }
  writeStoredValue(REG_BINARY, value.bytes);
  return value;
}

// Replaces the address that `module` imports for `function` of `dll` with `replacement` and
// returns the one it had; null when the module does not import it.
void* replaceImport(HMODULE module, const char* dll, const char* function, void* replacement) {
  auto* base = reinterpret_cast<uint8_t*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + entry->Name), dll) != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
    auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0) continue;
      DWORD protection = 0;
      VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE, &protection);
      void* original = reinterpret_cast<void*>(addresses->u1.Function);
      addresses->u1.Function = reinterpret_cast<uintptr_t>(replacement);
      VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection, &protection);
      return original;
    }
  }
  return nullptr;
}

// The plug-in's RegOpenKeyExA, with a number of opens of the record's key to refuse first (as the
// system does when the key's permissions deny access).
using OpenKeyCall = LONG(WINAPI*)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
OpenKeyCall gOpenKey = nullptr;
int gOpensToRefuse = 0;
int gOpensRefused = 0;

LONG WINAPI refusingOpenKey(HKEY root, LPCSTR path, DWORD options, REGSAM access, PHKEY key) {
  if (gOpensToRefuse > 0 && path && lstrcmpiA(path, kPreferenceKey) == 0) {
    --gOpensToRefuse;
    ++gOpensRefused;
    if (key) *key = nullptr;
    return ERROR_ACCESS_DENIED;
  }
  return gOpenKey(root, path, options, access, key);
}

bool prepareRegistry(const std::string& mode) {
  if (mode == "keep") return true;
  if (mode == "clear") {
    clearStoredKey();
    return !storedKeyExists();
  }
  if (mode == "longer") {  // the stored record with bytes of some other program behind it
    StoredValue value = readStoredValue();
    if (!isValidRecord(value)) return false;
    for (int i = 0; i < 100; ++i) value.bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
    return writeStoredValue(REG_BINARY, value.bytes);
  }
  clearStoredValue();
  if (mode == "wrong-size") return writeStoredValue(REG_BINARY, std::vector<uint8_t>(100, 0x41));
  if (mode == "wrong-type") {
    std::vector<uint8_t> text(kRecordSize, 'x');
    text.back() = 0;
    return writeStoredValue(REG_SZ, text);
  }
  if (mode == "random") {
    std::vector<uint8_t> bytes(kRecordSize);
    uint32_t x = 0x12345678u;
    for (uint8_t& b : bytes) {
      x = x * 1664525u + 1013904223u;
      b = static_cast<uint8_t>(x >> 24);
    }
    return writeStoredValue(REG_BINARY, bytes);
  }
  std::printf("unknown registry mode %s\n", mode.c_str());
  return false;
}

// --- render data ----------------------------------------------------------------------------

// Frames of 2 x 512 spectrum values.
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

// --- window and capture ---------------------------------------------------------------------

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    ValidateRect(window, nullptr);  // the plug-in draws; nothing to paint here
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcA(window, message, wParam, lParam);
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

// A picture read back from the window's client area, top row first, BGR.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;
};

// width x height pixels of a device context from its origin.
Picture captureFrom(HDC source, int width, int height) {
  Picture picture;
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap =
      width > 0 && height > 0 ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (bitmap && bits) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const int stride = (width * 3 + 3) & ~3;
    picture.width = width;
    picture.height = height;
    picture.bgr.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      std::memcpy(&picture.bgr[static_cast<size_t>(y) * width * 3], static_cast<uint8_t*>(bits) + y * stride,
                  static_cast<size_t>(width) * 3);
    }
    SelectObject(memory, previous);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  return picture;
}

Picture captureClient(HWND window, int width, int height) {
  HDC windowDC = GetDC(window);
  Picture picture = captureFrom(windowDC, width, height);
  ReleaseDC(window, windowDC);
  return picture;
}

// Pixels that are not black in the rows from firstRow down.
int nonBlackPixels(const Picture& picture, int firstRow = 0) {
  int count = 0;
  const size_t start = static_cast<size_t>(firstRow) * picture.width * 3;
  for (size_t i = start; i + 2 < picture.bgr.size(); i += 3) {
    count += (picture.bgr[i] | picture.bgr[i + 1] | picture.bgr[i + 2]) != 0;
  }
  return count;
}

// The engine's debug lines lie above this row; below it only the composed picture is seen.
constexpr int kBelowDebugLines = 96;

bool writeBmp(const std::string& path, const Picture& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const int stride = (picture.width * 3 + 3) & ~3;
  const uint32_t imageSize = static_cast<uint32_t>(stride) * picture.height;
  uint8_t header[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(2, 54 + imageSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(picture.width));
  put32(22, static_cast<uint32_t>(picture.height));
  header[26] = 1;
  header[28] = 24;
  put32(34, imageSize);
  std::fwrite(header, 1, sizeof header, file);
  std::vector<uint8_t> row(stride, 0);
  for (int y = picture.height - 1; y >= 0; --y) {  // bottom-up
    std::memcpy(row.data(), &picture.bgr[static_cast<size_t>(y) * picture.width * 3],
                static_cast<size_t>(picture.width) * 3);
    std::fwrite(row.data(), 1, row.size(), file);
  }
  return std::fclose(file) == 0;
}

// The captured frames in rows of four, each scaled into a cell half the size of the first frame
// (frames captured after the window grew are scaled down further, not cut), and below them the
// pictures to be seen at their own size (the options dialog) side by side.
Picture contactSheet(const std::vector<Picture>& pictures, const std::vector<Picture>& fullSize) {
  Picture sheet;
  if (pictures.empty()) return sheet;
  const int cellWidth = pictures[0].width / 2;
  const int cellHeight = pictures[0].height / 2;
  const int columns = 4;
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  const int gap = 4;
  sheet.width = columns * (cellWidth + gap) + gap;
  sheet.height = rows * (cellHeight + gap) + gap;
  int fullWidth = gap;
  int fullHeight = 0;
  for (const Picture& p : fullSize) {
    fullWidth += p.width + gap;
    fullHeight = std::max(fullHeight, p.height + gap);
  }
  const int fullTop = sheet.height;
  sheet.width = std::max(sheet.width, fullWidth);
  sheet.height += fullHeight;
  sheet.bgr.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 0x40);
  int left = gap;
  for (const Picture& p : fullSize) {
    for (int y = 0; y < p.height; ++y) {
      std::memcpy(&sheet.bgr[(static_cast<size_t>(fullTop + y) * sheet.width + left) * 3],
                  &p.bgr[static_cast<size_t>(y) * p.width * 3], static_cast<size_t>(p.width) * 3);
    }
    left += p.width + gap;
  }
  for (size_t n = 0; n < pictures.size(); ++n) {
    const Picture& p = pictures[n];
    const int ox = gap + static_cast<int>(n % columns) * (cellWidth + gap);
    const int oy = gap + static_cast<int>(n / columns) * (cellHeight + gap);
    if (p.width <= 0 || p.height <= 0) continue;
    for (int y = 0; y < cellHeight; ++y) {
      for (int x = 0; x < cellWidth; ++x) {
        const int sx = static_cast<int>(static_cast<int64_t>(x) * p.width / cellWidth);
        const int sy = static_cast<int>(static_cast<int64_t>(y) * p.height / cellHeight);
        const uint8_t* from = &p.bgr[(static_cast<size_t>(sy) * p.width + sx) * 3];
        uint8_t* to = &sheet.bgr[(static_cast<size_t>(oy + y) * sheet.width + ox + x) * 3];
        std::memcpy(to, from, 3);
      }
    }
  }
  return sheet;
}

// --- the plug-in's messages -----------------------------------------------------------------

void putCounted(uint8_t (&field)[256], const char* text) {
  const size_t n = std::strlen(text) > 255 ? 255 : std::strlen(text);
  field[0] = static_cast<uint8_t>(n);
  std::memcpy(field + 1, text, n);
}

class Session {
 public:
  explicit Session(PluginHandler handler) : handler_(handler) {}

  int32_t send(uint32_t code, void* message) {
    const int32_t answer = handler_(code, message, state_);
    std::printf("answer '%s' = %d\n", codeText(code).c_str(), answer);
    return answer;
  }

  bool init() {
    mb::PlayerStateInitMessage message = {};
    if (send(msg::kInit, &message) != 0 || !message.refCon) {
      fail("the handler's 'init' created no state");
      return false;
    }
    state_ = message.refCon;
    return true;
  }

  int32_t show(HWND window, int width, int height) { return sendWindow(msg::kShow, window, width, height); }

  int32_t sendWindow(uint32_t code, HWND window, int width, int height) {
    mb::PlayerWindowMessage message = {window, 0, 0, static_cast<int16_t>(height), static_cast<int16_t>(width)};
    return send(code, &message);
  }

  void track(const char* name, const char* artist, const char* album) {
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

  void key(char character) {
    mb::PlayerEventRecord event = {{3, 0}, {static_cast<uint8_t>(character), 0, 0, 0}};  // kind 3: key down
    mb::PlayerEventMessage message = {&event};
    if (send(msg::kEvent, &message) != -4) fail("a key event did not answer -4");
  }

  // One frame period: render data, then idle time. Answers are not printed (there are many).
  void frame(int n, const std::vector<uint8_t>& data) {
    static mb::PlayerRenderData render;
    if (data.empty()) {
      syntheticFrame(n, render.spectrum);
    } else {
      const size_t frames = data.size() / 1024;
      std::memcpy(render.spectrum, &data[(static_cast<size_t>(n) % frames) * 1024], 1024);
    }
    mb::PlayerRenderMessage message = {&render};
    if (handler_(msg::kRenderData, &message, state_) != 0) fail("'vrnd' answered non-zero");
    if (handler_(msg::kIdle, nullptr, state_) != 0) fail("'null' answered non-zero");
  }

  void* state() const { return state_; }

 private:
  PluginHandler handler_;
  void* state_ = nullptr;
  int trackNumber_ = 0;
};

// The most pixels not black in one capture: anywhere, and below the debug lines.
struct Seen {
  int anyLit = 0;
  int composed = 0;
};

// Plays frames at the steady rate, capturing every captureEvery-th one.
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

// Shows whose first registry read is refused (the plug-in's first open of the record's key fails)
// over the record a first session from an empty registry stored: the showings run on the
// defaults; without a change they write nothing, and with one only the plug-in's own slot changes.
void refusedReadShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                         int& played, std::vector<Picture>& captures, int edition) {
  if (!gOpenKey) {
    fail("the plug-in's registry opens could not be intercepted");
    return;
  }
  StoredValue user = readStoredValue();
  if (!isValidRecord(user) || edition < 0) {
    fail("no stored record (or no edition) to refuse the read of");
    return;
  }
  user = markSlots(user);
  Seen seen;
  for (const bool change : {false, true}) {
    const std::string what = change ? "a change after a refused read" : "a showing after a refused read";
    gOpensToRefuse = 1;
    gOpensRefused = 0;
    if (session.show(window, options.width, options.height) != 0) fail(what + ": 'show' answered non-zero");
    if (change) session.key('f');
    play(session, window, options, data, played, 20, options.width, options.height, captures, seen);
    played += 20;
    session.send(msg::kHide, nullptr);
    if (gOpensRefused != 1) fail(what + ": the plug-in's read was not refused");
    const StoredValue after = readStoredValue();
    printStoredValue(("after " + what).c_str(), after);
    if (change) {
      expectOnlySlotsChanged(user, after, {edition}, what);
    } else if (after.type != user.type || after.bytes != user.bytes) {
      fail(what + ": the stored record was rewritten");
    } else {
      std::printf("%s: the stored record is as it was\n", what.c_str());
    }
  }
}

// One frame period for two plug-ins shown at once.
void playBoth(Session& a, Session& b, const std::vector<uint8_t>& data, int& played, int count) {
  for (int n = 0; n < count; ++n, ++played) {
    pumpMessages();
    a.frame(played, data);
    b.frame(played, data);
    Sleep(kFramePeriodMs);
  }
}

// Another edition's library shown while this one is, then hidden first: this one shown, the other
// shown, a change in each, the other hidden, this one hidden. Each save keeps the other's change.
void twoEditionShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                        int& played, int edition) {
  HMODULE library = LoadLibraryA(options.secondPlugin.c_str());
  auto otherMain =
      library ? reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(library, "iTunesPluginMain")))
              : nullptr;
  if (!otherMain) {
    fail("cannot load " + options.secondPlugin);
    if (library) FreeLibrary(library);
    return;
  }
  Registration registration;
  mb::PlayerInitRecord initRecord = {1, 0, &registration, playerProc};
  otherMain(msg::kInit, &initRecord);
  const int otherEdition = editionOfName(registration.name());
  std::printf("second plug-in: \"%s\"\n", registration.name().c_str());
  Session other(registration.handler);
  HWND otherWindow = createPlayerWindow(options.width, options.height, options.visible);
  StoredValue before = readStoredValue();
  if (!registration.handler || !other.init() || !otherWindow || edition < 0 || otherEdition < 0 ||
      otherEdition == edition || !isValidRecord(before)) {
    fail("the second plug-in cannot be shown beside the first");
  } else {
    before = markSlots(before);
    session.show(window, options.width, options.height);
    playBoth(session, other, data, played, 10);
    other.show(otherWindow, options.width, options.height);
    playBoth(session, other, data, played, 10);
    other.key('f');
    session.key('f');
    playBoth(session, other, data, played, 10);
    other.send(msg::kHide, nullptr);
    session.send(msg::kHide, nullptr);
    const StoredValue after = readStoredValue();
    printStoredValue("after two editions were hidden in the opposite order", after);
    expectOnlySlotsChanged(before, after, {edition, otherEdition}, "two editions hidden in the opposite order");
    other.send(msg::kCleanup, nullptr);
  }
  otherMain(msg::kCleanup, nullptr);
  if (otherWindow) DestroyWindow(otherWindow);
  FreeLibrary(library);
}

// --- the options dialog -----------------------------------------------------------------------

constexpr int kDialogResource = 101;
constexpr int kBannerResource = 103;
const char* const kDialogTitle = "Mirabelune Visual Options";
constexpr int kFontList = 1010;
constexpr int kInfoStylePolicyList = 1011;
constexpr int kColourPolicyList = 1013;
constexpr int kBackgroundPolicyList = 1014;
constexpr int kAlwaysShowBox = 1020;
constexpr int kShowLogoBox = 1021;
constexpr int kVersionLine = 1000;
// Fields of an edition's slot of the record.
constexpr uint32_t kFaceInSlot = 4;
constexpr uint32_t kFaceSize = 256;
constexpr uint32_t kBackgroundPolicyInSlot = 280;
constexpr uint32_t kShowLogoInSlot = 304;
// The first and the last change-policy texts, in Shift-JIS ("fixed"; "change at random when the
// song changes").
const char* const kFirstPolicyText = "\x8C\xC5\x92\xE8";
const char* const kLastPolicyText =
    "\x8B\xC8\x82\xAA\x95\xCF\x82\xED\x82\xE9\x8E\x9E\x82\xC9\x83\x89\x83\x93\x83\x5F\x83\x80\x82\xC9\x90\xD8\x82"
    "\xE8\x91\xD6\x82\xA6";

BOOL CALLBACK addLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

// The library's dialog template and banner as the resources hold them: the dialog in Japanese only,
// a caption and a modal frame but no window menu, centred, with its own font, 18 controls; the
// banner 382 x 66 pixels at 24 bits.
void checkResources(HMODULE library) {
  std::vector<WORD> languages;
  EnumResourceLanguagesA(library, reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(kDialogResource), addLanguage,
                         reinterpret_cast<LONG_PTR>(&languages));
  HRSRC found = FindResourceExA(library, reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(kDialogResource),
                                MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
  const auto* dialog = found ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(library, found))) : nullptr;
  if (languages != std::vector<WORD>{1041} || !dialog) {
    fail("dialog 101 is not a Japanese (1041) resource of its own");
  } else {
    const DWORD wanted = WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
    std::printf("resources: dialog 101, language %u, style 0x%08lX, %u controls at (%d, %d) %d x %d\n", languages[0],
                static_cast<unsigned long>(dialog->style), dialog->cdit, dialog->x, dialog->y, dialog->cx, dialog->cy);
    if ((dialog->style & wanted) != wanted || (dialog->style & WS_SYSMENU)) fail("the dialog's style");
    if (dialog->cdit != 18) fail("the dialog does not hold 18 controls");
    if (dialog->x != 22 || dialog->y != 17 || dialog->cx != 191 || dialog->cy != 190)
      fail("the dialog's place and size");
  }
  HRSRC banner = FindResourceA(library, MAKEINTRESOURCEA(kBannerResource), reinterpret_cast<LPCSTR>(RT_BITMAP));
  const auto* header =
      banner ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(library, banner))) : nullptr;
  if (!header) {
    fail("no banner bitmap 103");
    return;
  }
  std::printf("resources: banner 103, %ld x %ld x %u\n", static_cast<long>(header->biWidth),
              static_cast<long>(header->biHeight), header->biBitCount);
  if (header->biWidth != 382 || header->biHeight != 66 || header->biBitCount != 24)
    fail("the banner is not 382 x 66 x 24");
}

// Steps the player takes in the open dialog, one per tick of a timer on its own thread: the modal
// dialog's message loop dispatches the timer while the options request runs.
struct DialogScript {
  std::vector<std::function<void(HWND)>> steps;
  size_t next = 0;
  int ticksWithoutDialog = 0;
  int ticksAfterSteps = 0;
  bool sawDialog = false;
};
DialogScript* gDialogScript = nullptr;

HWND findOptionsDialog() {
  HWND dialog = FindWindowA("#32770", kDialogTitle);
  DWORD process = 0;
  return dialog && GetWindowThreadProcessId(dialog, &process) == GetCurrentThreadId() ? dialog : nullptr;
}

void CALLBACK driveDialog(HWND, UINT, UINT_PTR, DWORD) {
  DialogScript& script = *gDialogScript;
  HWND dialog = findOptionsDialog();
  if (!dialog) {
    if (!script.sawDialog && ++script.ticksWithoutDialog == 250) fail("the options dialog did not appear");
    return;
  }
  script.sawDialog = true;
  if (script.next < script.steps.size()) {
    script.steps[script.next++](dialog);
  } else if (++script.ticksAfterSteps == 25) {
    fail("the options dialog stayed open after the player's last step");
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
}

// 'cnfg' with the player driving the dialog through the steps.
int32_t configure(Session& session, std::vector<std::function<void(HWND)>> steps) {
  DialogScript script;
  script.steps = std::move(steps);
  gDialogScript = &script;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, driveDialog);
  const int32_t answer = session.send(msg::kConfigure, nullptr);
  KillTimer(nullptr, timer);
  gDialogScript = nullptr;
  if (!script.sawDialog) fail("'cnfg' showed no options dialog");
  if (script.next < script.steps.size()) fail("the options dialog closed before the player's last step");
  return answer;
}

std::vector<std::string> listItems(HWND dialog, int list) {
  std::vector<std::string> items;
  HWND combo = GetDlgItem(dialog, list);
  const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
    std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0) SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    items.push_back(text);
  }
  return items;
}

int selectedItem(HWND dialog, int list) {
  return static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0));
}

// The user picks an item: the list's selection changes, then the list tells the dialog.
void chooseItem(HWND dialog, int list, int index) {
  HWND combo = GetDlgItem(dialog, list);
  SendMessageA(combo, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void clickControl(HWND dialog, int control) { SendDlgItemMessageA(dialog, control, BM_CLICK, 0, 0); }

bool isChecked(HWND dialog, int box) { return IsDlgButtonChecked(dialog, box) == BST_CHECKED; }

std::string lowered(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

int CALLBACK addTrueTypeFace(const LOGFONTA* logfont, const TEXTMETRICA*, DWORD type, LPARAM faces) {
  if ((type & TRUETYPE_FONTTYPE) && logfont->lfFaceName[0] != '@') {
    reinterpret_cast<std::vector<std::string>*>(faces)->push_back(lowered(logfont->lfFaceName));
  }
  return 1;
}

// The TrueType faces installed, not the vertical ones, each once (in lower case, sorted).
std::vector<std::string> installedTrueTypeFaces() {
  std::vector<std::string> faces;
  HDC dc = CreateCompatibleDC(nullptr);
  EnumFontsA(dc, nullptr, addTrueTypeFace, reinterpret_cast<LPARAM>(&faces));
  DeleteDC(dc);
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

// The whole dialog window as it is on the screen.
Picture captureWindow(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT frame = {};
  GetWindowRect(window, &frame);
  HDC windowDC = GetWindowDC(window);
  Picture picture = captureFrom(windowDC, frame.right - frame.left, frame.bottom - frame.top);
  ReleaseDC(window, windowDC);
  return picture;
}

// A face name for the log: bytes outside ASCII as \xNN.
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

std::string slotFace(const StoredValue& value, int edition) {
  if (value.bytes.size() < slotOffset(edition) + kSlotSize) return {};
  const char* face = reinterpret_cast<const char*>(&value.bytes[slotOffset(edition) + kFaceInSlot]);
  return std::string(face, strnlen(face, kFaceSize));
}

int32_t slotWord(const StoredValue& value, int edition, uint32_t at) {
  int32_t word = -1;
  if (value.bytes.size() >= slotOffset(edition) + kSlotSize)
    std::memcpy(&word, &value.bytes[slotOffset(edition) + at], 4);
  return word;
}

// What the open dialog shows: the version line, the font list (each installed TrueType face once,
// none vertical), the stored face chosen by its whole name, the ten policies in each list and the
// two switches as stored.
void checkOpenDialog(HWND dialog, const StoredValue& stored, int edition, const std::string& editionWord) {
  char line[256] = {};
  GetDlgItemTextA(dialog, kVersionLine, line, sizeof line);
  std::printf("options dialog: version line \"%s\"\n", line);
  if (std::string(line) != "- " + editionWord + " -  version 3.0  ") fail("the dialog's version line");

  const std::vector<std::string> faces = listItems(dialog, kFontList);
  std::printf("options dialog: %u faces:", static_cast<unsigned>(faces.size()));
  for (const std::string& face : faces) std::printf(" \"%s\"", printable(face).c_str());
  std::printf("\n");
  std::vector<std::string> listed;
  for (const std::string& face : faces) listed.push_back(lowered(face));
  std::sort(listed.begin(), listed.end());
  if (std::adjacent_find(listed.begin(), listed.end()) != listed.end()) fail("a face is listed twice");
  if (listed != installedTrueTypeFaces()) fail("the font list is not the installed TrueType faces");
  const std::string face = slotFace(stored, edition);
  const int selected = selectedItem(dialog, kFontList);
  const bool listedFace = std::find(faces.begin(), faces.end(), face) != faces.end();
  if (listedFace ? selected < 0 || faces[static_cast<size_t>(selected)] != face : selected != CB_ERR) {
    fail("the font list does not show the stored face \"" + printable(face) + "\" by its whole name");
  }

  for (int list = kInfoStylePolicyList; list <= kInfoStylePolicyList + 4; ++list) {
    const std::vector<std::string> policies = listItems(dialog, list);
    if (policies.size() != 10 || policies.front() != kFirstPolicyText || policies.back() != kLastPolicyText) {
      fail("policy list " + std::to_string(list) + " does not hold the ten Shift-JIS texts");
    }
  }
  if (selectedItem(dialog, kBackgroundPolicyList) != slotWord(stored, edition, kBackgroundPolicyInSlot)) {
    fail("the background policy shown is not the stored one");
  }
  if (isChecked(dialog, kShowLogoBox) != (slotWord(stored, edition, kShowLogoInSlot) != 0)) {
    fail("the show-logo box is not as stored");
  }
}

// The face of the list to pick: `preferred` when listed, else the longest one that is not `other`.
std::string pickFace(HWND dialog, const std::string& preferred, const std::string& other) {
  const std::vector<std::string> faces = listItems(dialog, kFontList);
  if (std::find(faces.begin(), faces.end(), preferred) != faces.end()) return preferred;
  std::string best;
  for (const std::string& face : faces) {
    if (face != other && face.size() > best.size()) best = face;
  }
  return best;
}

void chooseFace(HWND dialog, const std::string& face) {
  const auto index = SendDlgItemMessageA(dialog, kFontList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(face.c_str()));
  if (index < 0) {
    fail("no face \"" + printable(face) + "\" to choose");
    return;
  }
  chooseItem(dialog, kFontList, static_cast<int>(index));
}

// The record expected after a dialog closed with OK: the slot's face (the whole field) and
// background policy replaced.
StoredValue withDialogChanges(StoredValue value, int edition, const std::string& face, int32_t backgroundPolicy) {
  uint8_t* slot = &value.bytes[slotOffset(edition)];
  std::memset(slot + kFaceInSlot, 0, kFaceSize);
  std::memcpy(slot + kFaceInSlot, face.data(), std::min<size_t>(face.size(), kFaceSize - 1));
  std::memcpy(slot + kBackgroundPolicyInSlot, &backgroundPolicy, 4);
  return value;
}

// The options dialog, opened by 'cnfg' while shown and driven like a user: a new face, a new
// background policy and the show-logo box toggled twice, then OK, which keeps the changes; the
// same again with other choices and Cancel, which leaves the stored bytes as they were; and a
// 'hide' while the dialog is open, which ends it without a crash.
void optionsDialogShowings(Session& session, HWND window, const Options& options, const std::vector<uint8_t>& data,
                           int& played, std::vector<Picture>& captures, std::vector<Picture>& dialogs, int edition) {
  std::printf("options dialog: ANSI code page %u\n", GetACP());
  if (GetACP() != 932) fail("wine does not run in the Japanese code page (932): the dialog's texts need it");
  if (edition < 0) {
    fail("no edition for the options dialog");
    return;
  }
  const std::string word = kEditionWords[edition];
  Seen seen;
  session.show(window, options.width, options.height);
  play(session, window, options, data, played, 10, options.width, options.height, captures, seen);
  played += 10;

  // OK keeps the changes.
  const StoredValue before = readStoredValue();
  if (!isValidRecord(before)) {
    fail("no stored record to open the options dialog over");
    return;
  }
  std::string chosen;
  const int32_t policy = (slotWord(before, edition, kBackgroundPolicyInSlot) + 3) % 10;
  const bool logoBefore = slotWord(before, edition, kShowLogoInSlot) != 0;
  int32_t answer =
      configure(session, {[&](HWND d) { checkOpenDialog(d, before, edition, word); },
                          [&](HWND d) {
                            Picture picture = captureWindow(d);
                            std::printf("options dialog: captured %d x %d\n", picture.width, picture.height);
                            if (!options.captureDir.empty())
                              writeBmp(options.captureDir + "/options_dialog.bmp", picture);
                            dialogs.push_back(std::move(picture));
                          },
                          [&](HWND d) {
                            chosen = pickFace(d, "DejaVu Sans", slotFace(before, edition));
                            chooseFace(d, chosen);
                          },
                          [&](HWND d) { chooseItem(d, kBackgroundPolicyList, policy); },
                          [&](HWND d) { clickControl(d, kShowLogoBox); },
                          [&](HWND d) {
                            if (isChecked(d, kShowLogoBox) == logoBefore) fail("the show-logo box did not toggle");
                            clickControl(d, kShowLogoBox);
                          },
                          [&](HWND) { session.frame(played++, data); },  // the player goes on while the dialog is open
                          [&](HWND d) { clickControl(d, IDOK); }});
  if (answer != 0) fail("'cnfg' answered non-zero");
  const StoredValue afterOk = readStoredValue();
  printStoredValue("after the options dialog's OK", afterOk);
  std::printf("options dialog: chose \"%s\" and background policy %d; stored \"%s\" and %d\n",
              printable(chosen).c_str(), policy, printable(slotFace(afterOk, edition)).c_str(),
              slotWord(afterOk, edition, kBackgroundPolicyInSlot));
  if (afterOk.bytes != withDialogChanges(before, edition, chosen, policy).bytes) {
    fail("OK did not store exactly the new face and background policy");
  }

  // Cancel puts everything back.
  const StoredValue beforeCancel = afterOk;
  answer = configure(
      session,
      {[&](HWND d) { checkOpenDialog(d, beforeCancel, edition, word); },
       [&](HWND d) { chooseFace(d, pickFace(d, "", chosen)); }, [&](HWND d) { chooseItem(d, kColourPolicyList, 9); },
       [&](HWND d) { chooseItem(d, kBackgroundPolicyList, (policy + 1) % 10); },
       [&](HWND d) { clickControl(d, kAlwaysShowBox); }, [&](HWND d) { clickControl(d, kShowLogoBox); },
       [&](HWND d) { clickControl(d, kShowLogoBox); }, [&](HWND d) { clickControl(d, IDCANCEL); }});
  if (answer != 0) fail("'cnfg' answered non-zero");
  const StoredValue afterCancel = readStoredValue();
  printStoredValue("after the options dialog's Cancel", afterCancel);
  const bool same = afterCancel.type == beforeCancel.type && afterCancel.bytes == beforeCancel.bytes;
  std::printf("options dialog: Cancel left the stored bytes %s\n", same ? "unchanged" : "changed");
  if (!same) fail("Cancel changed the stored record");

  // 'hide' while the dialog is open: the dialog ends with the engine, the face chosen before is
  // saved, and what the dialog still receives reaches nothing.
  std::string hiddenFace;
  answer = configure(session, {[&](HWND d) {
                                 hiddenFace = pickFace(d, "", chosen);
                                 chooseFace(d, hiddenFace);
                               },
                               [&](HWND d) {
                                 session.send(msg::kHide, nullptr);
                                 clickControl(d, kShowLogoBox);
                                 chooseItem(d, kBackgroundPolicyList, (policy + 2) % 10);
                               }});
  if (answer != 0) fail("'cnfg' with a 'hide' inside answered non-zero");
  const StoredValue afterHide = readStoredValue();
  std::printf("options dialog: hidden while open; stored face \"%s\"\n",
              printable(slotFace(afterHide, edition)).c_str());
  if (afterHide.bytes != withDialogChanges(afterOk, edition, hiddenFace, policy).bytes) {
    fail("a 'hide' while the dialog was open did not save exactly the change made before it");
  }
  if (session.send(msg::kConfigure, nullptr) != 0) fail("'cnfg' after 'hide'");  // opens nothing: no engine
  if (session.show(window, options.width, options.height) != 0) fail("'show' after a 'hide' inside the dialog");
  play(session, window, options, data, played, 10, options.width, options.height, captures, seen);
  played += 10;
  session.send(msg::kHide, nullptr);
}

bool parseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--render-data") {
      options.renderData = value();
    } else if (a == "--capture-dir") {
      options.captureDir = value();
    } else if (a == "--contact-sheet") {
      options.contactSheet = value();
    } else if (a == "--expect-name") {
      options.expectName = value();
    } else if (a == "--registry") {
      options.registry = value();
    } else if (a == "--frames") {
      options.frames = std::atoi(value().c_str());
    } else if (a == "--capture-every") {
      options.captureEvery = std::atoi(value().c_str());
    } else if (a == "--size") {
      const std::string size = value();
      if (std::sscanf(size.c_str(), "%dx%d", &options.width, &options.height) != 2) return false;
    } else if (a == "--require-picture") {
      options.requirePicture = true;
    } else if (a == "--edge-cases") {
      options.edgeCases = true;
    } else if (a == "--corrupt") {
      const std::string list = value();
      size_t start = 0;
      while (start <= list.size()) {
        const size_t comma = list.find(',', start);
        const std::string mode = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (mode != "wrong-size" && mode != "wrong-type" && mode != "random" && mode != "longer") return false;
        options.corruptions.push_back(mode);
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (a == "--debug-overlay") {
      options.debugOverlay = true;
    } else if (a == "--capture-at") {
      const std::string list = value();
      for (size_t at = 0; at < list.size();) {
        options.captureAt.push_back(std::atoi(list.c_str() + at));
        const size_t comma = list.find(',', at);
        if (comma == std::string::npos) break;
        at = comma + 1;
      }
    } else if (a == "--keys-at") {
      const std::string given = value();
      const size_t colon = given.find(':');
      const int at = std::atoi(given.c_str());
      if (colon == std::string::npos || at < 1) return false;
      options.keysAt.emplace_back(at, given.substr(colon + 1));
    } else if (a == "--refuse-first-read") {
      options.refuseFirstRead = true;
    } else if (a == "--second-plugin") {
      options.secondPlugin = value();
      if (options.secondPlugin.empty()) return false;
    } else if (a == "--reshow") {
      options.reshow = true;
    } else if (a == "--visible") {
      options.visible = true;
    } else if (a == "--options-dialog") {
      options.optionsDialog = true;
    } else if (!a.empty() && a[0] != '-' && options.plugin.empty()) {
      options.plugin = a;
    } else {
      return false;
    }
  }
  return !options.plugin.empty() && options.frames > 0 && options.width >= 64 && options.height >= 64 &&
         options.width <= 4096 && options.height <= 4096;
}

void printRegistration(const Registration& registration, const Options& options) {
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
  if (!options.expectName.empty() && name != options.expectName) fail("name is not \"" + options.expectName + "\"");

  // Every byte as the interface fixes it, the handler's address (bytes 88-91) taken as received.
  uint8_t expected[sizeof(mb::VisualPluginRegistration)] = {};
  auto put = [&expected](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) expected[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  put(0, 10, 4);
  put(4, 5, 4);
  put(8, 124, 4);
  const std::string expectedName = options.expectName.empty() ? name : options.expectName;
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

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parseOptions(argc, argv, options)) {
    std::printf(
        "usage: standin_player PLUGIN.dll [--frames N] [--size WxH] [--render-data FILE] [--capture-every K]\n"
        "       [--capture-dir DIR] [--contact-sheet FILE.bmp] [--expect-name NAME] [--require-picture]\n"
        "       [--registry keep|clear|wrong-size|wrong-type|random] [--reshow] [--corrupt MODE,...]\n"
        "       [--capture-at N,...] [--keys-at FRAME:KEYS] [--debug-overlay] [--edge-cases]\n"
        "       [--refuse-first-read] [--second-plugin OTHER.dll] [--options-dialog] [--visible]\n");
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IONBF, 0);

  std::vector<uint8_t> data;
  if (!options.renderData.empty()) {
    data = loadRenderData(options.renderData);
    if (data.empty()) {
      std::printf("cannot read render data from %s\n", options.renderData.c_str());
      return 2;
    }
    std::printf("render data: %u frames from %s\n", static_cast<unsigned>(data.size() / 1024),
                options.renderData.c_str());
  } else {
    std::printf("render data: the built-in signal\n");
  }
  if (!options.captureDir.empty()) {
    // Every missing folder of the path, parents first.
    for (size_t at = 1; at <= options.captureDir.size(); ++at) {
      if (at == options.captureDir.size() || options.captureDir[at] == '/' || options.captureDir[at] == '\\') {
        CreateDirectoryA(options.captureDir.substr(0, at).c_str(), nullptr);
      }
    }
  }

  HMODULE library = LoadLibraryA(options.plugin.c_str());
  if (!library) {
    std::printf("FAIL: cannot load %s (error %lu)\n", options.plugin.c_str(), GetLastError());
    return 1;
  }
  auto pluginMain = reinterpret_cast<PluginMain>(reinterpret_cast<void*>(GetProcAddress(library, "iTunesPluginMain")));
  if (!pluginMain) {
    std::printf("FAIL: %s exports no iTunesPluginMain\n", options.plugin.c_str());
    return 1;
  }

  checkResources(library);
  if (options.refuseFirstRead) {
    gOpenKey = reinterpret_cast<OpenKeyCall>(
        replaceImport(library, "ADVAPI32.dll", "RegOpenKeyExA", reinterpret_cast<void*>(refusingOpenKey)));
  }

  Registration registration;
  mb::PlayerInitRecord initRecord = {1, 0, &registration, playerProc};
  const int32_t initAnswer = pluginMain(msg::kInit, &initRecord);
  std::printf("answer main 'init' = %d\n", initAnswer);
  if (initAnswer != 0) fail("'init' at the entry point did not answer the player's 0");
  printRegistration(registration, options);
  if (!registration.handler) return 1;
  const int32_t otherAnswer = pluginMain(msg::kShow, nullptr);
  std::printf("answer main 'show' = %d\n", otherAnswer);
  if (otherAnswer != -4) fail("a code other than 'init' and 'clr ' at the entry point did not answer -4");

  Session session(registration.handler);
  if (!session.init()) return 1;
  if (options.edgeCases) {
    if (session.send(msg::kIdle, nullptr) != 0) fail("'null' before 'show'");
    if (session.send(msg::kRenderData, nullptr) != 0) fail("'vrnd' before 'show'");
    if (session.send(msg::kConfigure, nullptr) != 0) fail("'cnfg' before 'show'");
  }

  if (!prepareRegistry(options.registry)) fail("could not prepare the registry (" + options.registry + ")");
  printStoredValue("before show", readStoredValue());

  HWND window = createPlayerWindow(options.width, options.height, options.visible);
  if (!window) {
    std::printf("FAIL: cannot create the window\n");
    return 1;
  }
  pumpMessages();

  std::vector<Picture> captures;
  Seen seen;
  session.track("First Song", "The Stand-ins", "Test Signals");
  if (session.show(window, options.width, options.height) != 0) fail("'show' answered non-zero");
  if (options.edgeCases && session.show(window, options.width, options.height) != 0) fail("a second 'show'");
  if (options.debugOverlay) {
    for (char c : std::string("=73151")) session.key(c);
  }

  const int quarter = options.frames / 4 > 0 ? options.frames / 4 : 1;
  int played = 0;
  play(session, window, options, data, played, quarter, options.width, options.height, captures, seen);
  played += quarter;
  session.track("Second Song", "Another Artist", "Another Album");
  session.key('o');  // the settings overlay
  session.key('h');  // the help panel
  play(session, window, options, data, played, quarter, options.width, options.height, captures, seen);
  played += quarter;

  // The window grows: 'swin' with the new rectangle.
  const int grownWidth = options.width + 80;
  const int grownHeight = options.height + 60;
  resizeClient(window, grownWidth, grownHeight);
  pumpMessages();
  if (session.sendWindow(msg::kSetWindow, window, grownWidth, grownHeight) != 0) fail("'swin' answered non-zero");
  play(session, window, options, data, played, options.frames - 2 * quarter, grownWidth, grownHeight, captures, seen);
  played = options.frames;
  // Messages the visualizer answers with 0 and otherwise ignores, and the transport messages.
  for (uint32_t code :
       {msg::kSetPosition, msg::kTurnOff, msg::kTurnOn, msg::kUpdate, msg::kPause, msg::kUnpause, msg::kStop}) {
    if (session.send(code, nullptr) != 0) {
      char what[48];
      std::snprintf(what, sizeof what, "'%s' answered non-zero", codeText(code).c_str());
      fail(what);
    }
  }
  if (session.send(msg::kHide, nullptr) != 0) fail("'hide' answered non-zero");

  const StoredValue afterHide = readStoredValue();
  printStoredValue("after hide", afterHide);
  if (!isValidRecord(afterHide)) fail("'hide' left no valid record in the registry");
  std::printf("picture: at best %d pixels not black in %u captures, %d below the debug lines\n", seen.anyLit,
              static_cast<unsigned>(captures.size()), seen.composed);
  if (options.requirePicture && seen.composed == 0) fail("every captured frame is black");
  if (options.debugOverlay && seen.anyLit == 0) fail("the debug overlay wrote nothing into the window");

  if (options.reshow && isValidRecord(afterHide)) {
    // Mark a byte no edition touches: a show that reads the record back keeps it, and with nothing
    // changed the next hide writes nothing; a show that did not read it would store fresh defaults.
    StoredValue marked = afterHide;
    marked.bytes[kUntouchedByte] ^= 0x5A;
    writeStoredValue(REG_BINARY, marked.bytes);
    resizeClient(window, options.width, options.height);
    pumpMessages();
    if (session.show(window, options.width, options.height) != 0) fail("the second 'show' answered non-zero");
    play(session, window, options, data, played, 20, options.width, options.height, captures, seen);
    played += 20;
    session.send(msg::kHide, nullptr);
    const StoredValue again = readStoredValue();
    printStoredValue("after the second hide", again);
    const bool readBack = again.bytes == marked.bytes;
    std::printf("second show read the stored record back: %s\n", readBack ? "yes" : "no");
    if (!readBack) fail("the second show did not use the stored record");
  }

  for (const std::string& corruption : options.corruptions) {
    // A stored value that holds no usable record: the visualizer runs on defaults and leaves the
    // value as it is; only a change of a setting stores a record over it. A longer value that
    // holds a record keeps what lies past the record.
    if (!prepareRegistry(corruption)) fail("could not store a " + corruption + " value");
    const StoredValue before = readStoredValue();
    printStoredValue(("with a " + corruption + " value").c_str(), before);
    Seen lit;
    if (session.show(window, options.width, options.height) != 0) fail("'show' over a " + corruption + " value");
    play(session, window, options, data, played, options.frames, options.width, options.height, captures, lit);
    played += options.frames;
    session.send(msg::kHide, nullptr);
    const StoredValue unchanged = readStoredValue();
    printStoredValue(("after an unchanged showing over a " + corruption + " value").c_str(), unchanged);
    if (unchanged.type != before.type || unchanged.bytes != before.bytes) {
      fail("a showing without a change rewrote a " + corruption + " value");
    }
    if (options.requirePicture && lit.composed == 0) fail("black frames over a " + corruption + " value");

    session.show(window, options.width, options.height);
    session.key('f');  // the next background
    play(session, window, options, data, played, 10, options.width, options.height, captures, lit);
    played += 10;
    session.send(msg::kHide, nullptr);
    StoredValue after = readStoredValue();
    printStoredValue(("after a change over a " + corruption + " value").c_str(), after);
    if (corruption == "longer") {
      const bool tailKept =
          after.bytes.size() == before.bytes.size() &&
          std::equal(after.bytes.begin() + kRecordSize, after.bytes.end(), before.bytes.begin() + kRecordSize);
      if (!tailKept) fail("a change over a longer value lost the bytes past the record");
      after.bytes.resize(kRecordSize);
    }
    if (!isValidRecord(after)) fail("a change over a " + corruption + " value stored no valid record");
  }

  const int edition = editionOfName(registration.name());
  if (options.refuseFirstRead) refusedReadShowings(session, window, options, data, played, captures, edition);
  if (!options.secondPlugin.empty()) twoEditionShowings(session, window, options, data, played, edition);
  std::vector<Picture> dialogs;
  if (options.optionsDialog) optionsDialogShowings(session, window, options, data, played, captures, dialogs, edition);

  if (options.edgeCases) {
    // A zero-size rectangle, then hide twice.
    if (session.show(window, 0, 0) != 0) std::printf("a zero-size 'show' answered non-zero\n");
    session.frame(played, data);
    if (session.send(msg::kHide, nullptr) != 0) fail("'hide' after a zero-size show");
    if (session.send(msg::kHide, nullptr) != 0) fail("a second 'hide'");
    if (session.send(mb::fourCharCode("abcd"), nullptr) != -4) fail("an unknown code did not answer -4");
  }

  if (!options.contactSheet.empty() && !captures.empty()) {
    if (writeBmp(options.contactSheet, contactSheet(captures, dialogs))) {
      std::printf("contact sheet: %s (%u frames)\n", options.contactSheet.c_str(),
                  static_cast<unsigned>(captures.size()));
    } else {
      fail("cannot write the contact sheet");
    }
  }

  if (session.send(msg::kCleanup, nullptr) != 0) fail("the handler's 'clr ' answered non-zero");
  const int32_t cleanupAnswer = pluginMain(msg::kCleanup, nullptr);
  std::printf("answer main 'clr ' = %d\n", cleanupAnswer);
  if (cleanupAnswer != 0) fail("'clr ' at the entry point did not answer 0");
  DestroyWindow(window);
  FreeLibrary(library);
  std::printf(gFailures == 0 ? "result: ok\n" : "result: %d check(s) failed\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}
