#include "tests/host/host_fakes.h"

#include <cstring>

#include "base/text.h"
#include "engine/audio_levels.h"
#include "engine/engine.h"
#include "engine/settings.h"

namespace mb::test {

namespace {

FakePlatform* gPlatform = nullptr;
FakeEngine* gEngine = nullptr;

uint32_t tickCount() { return gPlatform->tick; }

RegistryRead registryRead(const char* path, const char* name, void* buffer, uint32_t capacity, uint32_t* type,
                          uint32_t* size) {
  ++gPlatform->reads;
  if (gPlatform->failReads > 0) {
    --gPlatform->failReads;
    return RegistryRead::Failed;
  }
  const auto found = gPlatform->registry.find(FakePlatform::key(path, name));
  if (found == gPlatform->registry.end()) return RegistryRead::Absent;
  *type = found->second.type;
  *size = static_cast<uint32_t>(found->second.bytes.size());
  // Like the system, a value that does not fit is not delivered but may leave bytes behind.
  const size_t n = found->second.bytes.size() < capacity ? found->second.bytes.size() : capacity;
  if (n) std::memcpy(buffer, found->second.bytes.data(), n);
  return found->second.bytes.size() <= capacity ? RegistryRead::Read : RegistryRead::TooLarge;
}

bool registryWrite(const char* path, const char* name, uint32_t type, const void* data, uint32_t size) {
  if (gPlatform->failWrite) return false;
  ++gPlatform->writes;
  const auto* bytes = static_cast<const uint8_t*>(data);
  gPlatform->registry[FakePlatform::key(path, name)] = RegistryValue{type, std::vector<uint8_t>(bytes, bytes + size)};
  return true;
}

int gContextToken = 0;

DrawContext createMemoryContext(WindowHandle) {
  if (gPlatform->failMemoryContext) return nullptr;
  ++gPlatform->liveContexts;
  return new int(++gContextToken);
}

void deleteMemoryContext(DrawContext context) {
  --gPlatform->liveContexts;
  delete static_cast<int*>(context);
}

BitmapHandle createBitmap(DrawContext, int32_t width, int32_t height, uint8_t** pixels, BitmapHandle* previous) {
  if (gPlatform->failBitmap) return nullptr;
  ++gPlatform->liveBitmaps;
  ++gPlatform->bitmapsMade;
  gPlatform->lastBitmapWidth = width;
  gPlatform->lastBitmapHeight = height;
  // Filled with a pattern: the frame buffer must clear it.
  auto* memory = new std::vector<uint8_t>(static_cast<size_t>(width) * 3 * height, 0x5A);
  *pixels = memory->data();
  *previous = nullptr;
  return memory;
}

void deleteBitmap(DrawContext, BitmapHandle bitmap, BitmapHandle) {
  --gPlatform->liveBitmaps;
  delete static_cast<std::vector<uint8_t>*>(bitmap);
}

void present(WindowHandle window, DrawContext, int32_t x, int32_t y, int32_t width, int32_t height) {
  gPlatform->presents.push_back(PresentCall{window, x, y, width, height});
}

DrawContext acquireWindowContext(WindowHandle window) {
  ++gPlatform->liveWindowContexts;
  gPlatform->lastWindowContextOwner = window;
  return window;
}

void releaseWindowContext(WindowHandle, DrawContext) { --gPlatform->liveWindowContexts; }

void drawText(DrawContext, int32_t x, int32_t y, uint32_t colour, const char* text, int32_t length) {
  gPlatform->texts.push_back(TextCall{x, y, colour, std::string(text, static_cast<size_t>(length))});
}

const PlatformServices kFakePlatform = {
    tickCount,    registryRead, registryWrite, createMemoryContext,  deleteMemoryContext,
    createBitmap, deleteBitmap, present,       acquireWindowContext, releaseWindowContext,
    drawText,     nullptr,
};

void record(const char* name, EngineContext* context, float now, int32_t a = 0, int32_t b = 0) {
  gEngine->calls.push_back(EngineCall{name, context, now, a, b});
}

bool init(EngineContext* context, PreferenceRecord* preferences, float now, int32_t seed) {
  record("init", context, now, seed);
  const auto* bytes = reinterpret_cast<const uint8_t*>(preferences);
  gEngine->recordAtInit.assign(bytes, bytes + 6184);
  if (!gEngine->initSucceeds) return false;
  context->changed = gEngine->changedAtInit;
  return true;
}

void free(EngineContext* context) { record("free", context, 0); }

void resize(EngineContext* context, float now, int32_t width, int32_t height) {
  record("resize", context, now, width, height);
}

void key(EngineContext* context, float now, uint16_t code) { record("key", context, now, code); }

const char* orEmpty(const char* text) { return text ? text : "(null)"; }

void command(EngineContext* context, float now, int32_t number, void* data) {
  record("command", context, now, number);
  switch (number) {
    case kCommandSongInfo: {
      const auto* info = static_cast<const SongInfo*>(data);
      gEngine->songs.push_back({orEmpty(info->trackName), orEmpty(info->fileName), orEmpty(info->artist),
                                orEmpty(info->album), orEmpty(info->genre), orEmpty(info->kind),
                                orEmpty(info->comments), orEmpty(info->streamTitle), orEmpty(info->streamURL),
                                orEmpty(info->streamMessage)});
      gEngine->songNumbers.push_back({info->trackNumber, info->trackCount, info->totalTimeMs, info->startTimeMs,
                                      info->stopTimeMs, info->bitRate, info->sampleRate});
      break;
    }
    case kCommandSpectrum: {
      const auto* bytes = static_cast<const uint8_t*>(data);
      gEngine->spectra.emplace_back(bytes, bytes + sizeof(SpectrumFrame));
      break;
    }
    case kCommandSizes: {
      auto* sizes = static_cast<EngineSizes*>(data);
      sizes->contextSize =
          gEngine->contextSizeAnswer ? gEngine->contextSizeAnswer : static_cast<int32_t>(sizeof(EngineContext));
      sizes->preferenceSize = 6184;
      break;
    }
    case kCommandIdentity: {
      gEngine->identityName = std::string("Mirabelune Visualizer - ") + editionName() + " -";
      auto* identity = static_cast<PluginIdentity*>(data);
      identity->name = gEngine->identityName.c_str();
      identity->majorVersion = 3;
      identity->minorVersion = 0;
      break;
    }
    case kCommandChangedFlag:
      if (context) {
        *static_cast<uint8_t*>(data) = context->changed;
        context->changed = 0;
      }
      break;
  }
}

void idle(EngineContext* context, float now) { record("idle", context, now); }

void render(EngineContext* context, float now) { record("render", context, now); }

void cleanup() { record("cleanup", nullptr, 0); }

void sizePool() { record("sizePool", nullptr, 0); }

int32_t dialog(void*, WindowHandle, EngineContext* context) {
  record("dialog", context, 0);
  if (gEngine->changedByDialog) context->changed = 1;
  if (gEngine->duringDialog) gEngine->duringDialog();
  return 1;
}

// Not recorded among the calls: the host asks before every call that passes the time.
float rebaseClock(EngineContext*) {
  ++gEngine->rebaseQuestions;
  const float shift = gEngine->nextRebase;
  gEngine->nextRebase = 0.0f;
  return shift;
}

const EngineCalls kFakeEngine = {init,   free,    resize,   key,    command,    idle,
                                 render, cleanup, sizePool, dialog, rebaseClock};

}  // namespace

FakePlatform::FakePlatform(Scope scope) : services_(scope == Everything ? kFakePlatform : nativePlatformServices()) {
  services_.registryRead = registryRead;
  services_.registryWrite = registryWrite;
  gPlatform = this;
  setPlatformServices(&services_);
}

FakePlatform::~FakePlatform() {
  setPlatformServices(nullptr);
  gPlatform = nullptr;
}

FakeEngine::FakeEngine() {
  gEngine = this;
  setEngineCalls(&kFakeEngine);
}

FakeEngine::~FakeEngine() {
  setEngineCalls(nullptr);
  gEngine = nullptr;
}

int FakeEngine::count(const std::string& name) const {
  int n = 0;
  for (const EngineCall& call : calls) n += call.name == name;
  return n;
}

std::vector<std::string> FakeEngine::names() const {
  std::vector<std::string> result;
  for (const EngineCall& call : calls) result.push_back(call.name);
  return result;
}

}  // namespace mb::test
