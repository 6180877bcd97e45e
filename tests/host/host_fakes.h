// Stand-ins for the platform and the engine behind the host's logic: a clock the test sets, an
// in-memory registry with failure switches, memory bitmaps, and an engine that records its calls.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/platform.h"
#include "engine/context.h"
#include "host/engine_calls.h"

namespace mb::test {

struct PresentCall {
  WindowHandle window;
  int32_t x, y, width, height;
};

struct TextCall {
  int32_t x, y;
  uint32_t colour;
  std::string text;
};

struct RegistryValue {
  uint32_t type;
  std::vector<uint8_t> bytes;
};

// Installed for the lifetime of the object: the whole platform, or only its registry in front of
// the platform's own services (for tests that draw, enumerate fonts or run the scripted dialog).
class FakePlatform {
 public:
  enum Scope { Everything, RegistryOnly };
  explicit FakePlatform(Scope scope = Everything);
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  uint32_t tick = 1000;

  std::map<std::string, RegistryValue> registry;  // "key path\nvalue name"
  int failReads = 0;                              // the next this many reads fail (access refused)
  bool failWrite = false;
  int reads = 0;
  int writes = 0;

  bool failMemoryContext = false;
  bool failBitmap = false;
  int liveContexts = 0;
  int liveBitmaps = 0;
  int bitmapsMade = 0;
  int32_t lastBitmapWidth = 0;
  int32_t lastBitmapHeight = 0;
  std::vector<PresentCall> presents;

  int liveWindowContexts = 0;
  WindowHandle lastWindowContextOwner = nullptr;
  std::vector<TextCall> texts;

  static std::string key(const char* path, const char* name) { return std::string(path) + '\n' + name; }

 private:
  PlatformServices services_;
};

struct EngineCall {
  std::string name;
  EngineContext* context;
  float now;
  int32_t a, b;  // resize: width, height; key: code; command: number
};

// A recording engine. Command 3 answers a context of sizeof(EngineContext) bytes and a record of
// 6184; command 6 answers "Mirabelune Visualizer - <edition> -"; command 7 answers and clears the
// context's changed byte; init copies `changedAtInit` into it.
class FakeEngine {
 public:
  FakeEngine();
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  bool initSucceeds = true;
  uint8_t changedAtInit = 0;
  uint8_t changedByDialog = 0;
  int32_t contextSizeAnswer = 0;       // command 3's context size; 0: sizeof(EngineContext)
  std::function<void()> duringDialog;  // runs inside the modal dialog (messages the player sends)
  float nextRebase = 0.0f;             // what the next rebaseClock answers (then 0 again)
  int rebaseQuestions = 0;             // rebaseClock calls

  std::vector<EngineCall> calls;
  std::vector<std::vector<uint8_t>> spectra;      // frames of command 2
  std::vector<std::vector<std::string>> songs;    // the ten texts of each command 1
  std::vector<std::vector<int32_t>> songNumbers;  // the seven numbers of each command 1
  std::vector<uint8_t> recordAtInit;              // the preference bytes engineInit saw
  std::string identityName;

  int count(const std::string& name) const;
  std::vector<std::string> names() const;
};

}  // namespace mb::test
