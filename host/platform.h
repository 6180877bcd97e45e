// The platform seam: the few operations of the operating system that the host needs.
// host/win32 implements them with the Windows API; host/standin implements them on Linux for the
// native tests and tools. Everything above this line is platform-free.
#pragma once

#include <cstdint>

namespace mb {

// Zero-filled memory from the system's global heap; null when the system refuses.
void* platformAllocateZeroed(uint32_t bytes);
void platformFree(void* block);

// The system's millisecond tick count (unsigned, wraps after about 49.7 days).
uint32_t platformTickCount();

// The host's zero-filled block allocator (size rounded up to a multiple of four bytes).
void* allocateGlobalBlock(uint32_t size);
void freeGlobalBlock(void* block);

// Replaces the allocator behind allocateGlobalBlock/freeGlobalBlock (tests count and fail
// allocations with it); null restores the platform's.
struct BlockAllocator {
  void* (*allocate)(uint32_t bytes);
  void (*release)(void* block);
};
void setBlockAllocator(const BlockAllocator* allocator);

// ---- Fonts: typefaces, font objects and native glyph outlines (the song font) ----------------
// Device contexts and font objects are the system's handles (GDI on Windows); null means none.
using PlatformDC = void*;
using PlatformFont = void*;

// What the system reports with a glyph outline: the horizontal and vertical cell increments in
// whole pixels.
struct GlyphMetrics {
  int16_t cellIncX;
  int16_t cellIncY;
};

// A 2 x 2 transform of 16.16 fixed-point values applied to the outline (identity: 0x10000, 0, 0, 0x10000).
struct GlyphTransform {
  int32_t m11;
  int32_t m12;
  int32_t m21;
  int32_t m22;
};

inline constexpr uint32_t kGlyphOutlineError = 0xFFFFFFFFu;
inline constexpr uint8_t kShiftJisCharset = 128;

// The font operations the song font uses. Installed as a table so that tests can put a scripted
// font system in place of the real one.
struct FontPlatform {
  // The logical height of a font of `points` points on dc: -(points x vertical dpi / 72, rounded).
  int32_t (*fontHeight)(PlatformDC dc, int32_t points);
  // The first TrueType font installed under `face` (a name in the system's multi-byte code page),
  // made with `height`, width 0 and that font's own other settings; null when no TrueType font has
  // that name.
  PlatformFont (*createTrueTypeFont)(PlatformDC dc, const char* face, int32_t height);
  // A font of `face` in `charset`, mapped by the system to what is installed; null on failure.
  PlatformFont (*createFont)(int32_t height, uint8_t charset, const char* face);
  // Selects font into dc and returns what was selected before (null when dc or font is null).
  PlatformFont (*selectFont)(PlatformDC dc, PlatformFont font);
  void (*deleteFont)(PlatformFont font);
  // The outline of character `code` of the font selected into dc in the native record format
  // (contour headers and curve records, see host/glyph_outline.h). With size 0 it returns the
  // number of bytes the outline needs; otherwise it fills at most `size` bytes of buffer and
  // returns the bytes written. kGlyphOutlineError on failure. metrics is filled on success.
  uint32_t (*glyphOutline)(PlatformDC dc, uint32_t code, GlyphMetrics* metrics, uint32_t size, void* buffer,
                           const GlyphTransform* transform);
};

// The platform's font operations.
const FontPlatform& platformFonts();
// Replaces the font operations the song font uses (tests); null restores the platform's.
void setFontPlatform(const FontPlatform* fonts);
// The font operations in use.
const FontPlatform& fontPlatform();
// ---- end of fonts ------------------------------------------------------------------------------

}  // namespace mb
