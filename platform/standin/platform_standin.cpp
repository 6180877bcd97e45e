// Linux side of the platform seam: the C heap, a monotonic millisecond clock, an in-memory
// registry, memory bitmaps, StandinWindow "windows" that capture what is presented, and the
// scripted dialog.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "base/platform.h"
#include "platform/standin/scripted_dialog.h"
#include "platform/standin/standin_window.h"

namespace mb {

void* platformAllocateZeroed(uint32_t bytes) { return std::calloc(1, bytes ? bytes : 1); }

void platformFree(void* block) { std::free(block); }

uint32_t platformTickCount() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

namespace {

struct StoredValue {
  uint32_t type;
  std::vector<uint8_t> bytes;
};

std::map<std::string, StoredValue>& registry() {
  static std::map<std::string, StoredValue> values;
  return values;
}

std::string valueKey(const char* keyPath, const char* valueName) { return std::string(keyPath) + '\n' + valueName; }

RegistryRead registryRead(const char* keyPath, const char* valueName, void* buffer, uint32_t capacity, uint32_t* type,
                          uint32_t* size) {
  const auto found = registry().find(valueKey(keyPath, valueName));
  if (found == registry().end()) return RegistryRead::Absent;
  const StoredValue& value = found->second;
  *type = value.type;
  *size = static_cast<uint32_t>(value.bytes.size());
  if (value.bytes.size() > capacity) return RegistryRead::TooLarge;
  if (!value.bytes.empty()) std::memcpy(buffer, value.bytes.data(), value.bytes.size());
  return RegistryRead::Read;
}

bool registryWrite(const char* keyPath, const char* valueName, uint32_t type, const void* data, uint32_t size) {
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  registry()[valueKey(keyPath, valueName)] = StoredValue{type, std::vector<uint8_t>(bytes, bytes + size)};
  return true;
}

struct MemoryBitmap {
  int32_t width;
  int32_t height;
  std::vector<uint8_t> pixels;
};

struct MemoryContext {
  MemoryBitmap* selected = nullptr;
};

DrawContext createMemoryContext(WindowHandle) { return new MemoryContext; }

void deleteMemoryContext(DrawContext context) { delete static_cast<MemoryContext*>(context); }

BitmapHandle createBitmap(DrawContext context, int32_t width, int32_t height, uint8_t** pixels,
                          BitmapHandle* previous) {
  if (!context || width <= 0 || height <= 0) return nullptr;
  auto* bitmap = new MemoryBitmap{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * 3 * height)};
  auto* memory = static_cast<MemoryContext*>(context);
  *previous = memory->selected;
  memory->selected = bitmap;
  *pixels = bitmap->pixels.data();
  return bitmap;
}

void deleteBitmap(DrawContext context, BitmapHandle bitmap, BitmapHandle previous) {
  if (context) static_cast<MemoryContext*>(context)->selected = static_cast<MemoryBitmap*>(previous);
  delete static_cast<MemoryBitmap*>(bitmap);
}

void present(WindowHandle window, DrawContext source, int32_t x, int32_t y, int32_t width, int32_t height) {
  auto* target = static_cast<StandinWindow*>(window);
  auto* memory = static_cast<MemoryContext*>(source);
  if (!target || !memory || !memory->selected) return;
  const MemoryBitmap& bitmap = *memory->selected;
  const int32_t stride = bitmap.width * 3;
  // The columns and rows of the picture that land inside the window.
  const int32_t firstColumn = std::max(0, -x);
  const int32_t endColumn = std::min({width, bitmap.width, target->width - x});
  const int32_t firstRow = std::max(0, -y);
  const int32_t endRow = std::min({height, bitmap.height, target->height - y});
  if (firstColumn >= endColumn) return;
  for (int32_t row = firstRow; row < endRow; ++row) {
    const uint8_t* from =
        bitmap.pixels.data() + static_cast<size_t>(bitmap.height - 1 - row) * stride + 3 * firstColumn;
    uint8_t* to = target->rgb.data() + (static_cast<size_t>(y + row) * target->width + x + firstColumn) * 3;
    for (int32_t k = firstColumn; k < endColumn; ++k, from += 3, to += 3) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
    }
  }
}

int gWindowContextToken = 0;

DrawContext acquireWindowContext(WindowHandle window) { return window ? &gWindowContextToken : nullptr; }

void releaseWindowContext(WindowHandle, DrawContext) {}

void drawText(DrawContext, int32_t, int32_t, uint32_t, const char*, int32_t) {}

const PlatformServices kStandin = {
    platformTickCount,    registryRead,         registryWrite, createMemoryContext,
    deleteMemoryContext,  createBitmap,         deleteBitmap,  present,
    acquireWindowContext, releaseWindowContext, drawText,      runScriptedDialog,
};

}  // namespace

const PlatformServices& nativePlatformServices() { return kStandin; }

}  // namespace mb
