#include "base/platform.h"

namespace mb {

namespace {

const BlockAllocator kPlatformAllocator = {platformAllocateZeroed, platformFree};
const BlockAllocator* gAllocator = &kPlatformAllocator;
const PlatformServices* gServices = nullptr;
const FontServices* gFonts = nullptr;

}  // namespace

void* allocateGlobalBlock(uint32_t size) {
  if (size > 0xFFFFFFFCu) return nullptr;
  return gAllocator->allocate((size + 3u) & ~3u);
}

void freeGlobalBlock(void* block) {
  if (block) gAllocator->release(block);
}

void setBlockAllocator(const BlockAllocator* allocator) { gAllocator = allocator ? allocator : &kPlatformAllocator; }

const PlatformServices& platform() { return gServices ? *gServices : nativePlatformServices(); }

void setPlatformServices(const PlatformServices* services) { gServices = services; }

const FontServices& fontServices() { return gFonts ? *gFonts : nativeFontServices(); }

void setFontServices(const FontServices* fonts) { gFonts = fonts; }

}  // namespace mb
