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

// Registry value types (as the system numbers them).
constexpr uint32_t kRegistryBinary = 3;

// What a registry read found.
enum class RegistryRead : int32_t {
  Read,      // the whole value is in the buffer; *type and *size give its type and size
  TooLarge,  // the value holds *size bytes (of *type), more than the buffer; what the buffer holds is undefined
  Absent,    // there is no such key or no such value
  Failed,    // the key or the value is there but could not be read (access refused, ...)
};

// Handles of the system's windows, drawing contexts and bitmaps, opaque to the host.
using WindowHandle = void*;
using DrawContext = void*;
using BitmapHandle = void*;

// Everything else the host asks of the system, as one table so that tests can put a recording
// stand-in in its place on every platform.
struct PlatformServices {
  uint32_t (*tickCount)();

  // Reads the value valueName of the current user's key keyPath into buffer (capacity bytes).
  RegistryRead (*registryRead)(const char* keyPath, const char* valueName, void* buffer, uint32_t capacity,
                               uint32_t* type, uint32_t* size);
  // Writes the value, creating the key when it is missing; false when the key cannot be opened or
  // created, or the write failed.
  bool (*registryWrite)(const char* keyPath, const char* valueName, uint32_t type, const void* data, uint32_t size);

  // A memory drawing context compatible with the window's device context; null on failure.
  DrawContext (*createMemoryContext)(WindowHandle window);
  void (*deleteMemoryContext)(DrawContext context);
  // A 24-bit bottom-up bitmap of width x height pixels (width a multiple of 4), selected into the
  // context; *pixels receives its memory and *previous the bitmap the context held before. Null on
  // failure, when nothing is selected.
  BitmapHandle (*createBitmap)(DrawContext context, int32_t width, int32_t height, uint8_t** pixels,
                               BitmapHandle* previous);
  // Selects previous back into the context and deletes the bitmap.
  void (*deleteBitmap)(DrawContext context, BitmapHandle bitmap, BitmapHandle previous);
  // Copies width x height pixels from the context's origin into the window's client area at (x, y).
  void (*present)(WindowHandle window, DrawContext source, int32_t x, int32_t y, int32_t width, int32_t height);

  // The window's client-area device context with a transparent text background; null on failure.
  DrawContext (*acquireWindowContext)(WindowHandle window);
  void (*releaseWindowContext)(WindowHandle window, DrawContext context);
  // Writes length characters of text at (x, y) in the colour 0x00BBGGRR.
  void (*drawText)(DrawContext context, int32_t x, int32_t y, uint32_t colour, const char* text, int32_t length);
};

// The platform's own services (host/win32 or host/standin).
const PlatformServices& nativePlatformServices();
// The services in use: the platform's own unless replaced.
const PlatformServices& platform();
// Replaces the services in use; null restores the platform's own. The table must outlive its use.
void setPlatformServices(const PlatformServices* services);

// ---- Fonts: typefaces, font objects and native glyph outlines (the song font) ----------------
// Font objects are the system's handles (GDI on Windows); null means none.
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

// The native outline format glyphOutline returns: a sequence of contours, each a 16-byte header
// (32-bit byte size of the contour including the header, 32-bit type, start point) followed by
// curve records (16-bit type, 16-bit point count, that many points); see host/glyph_outline.h.
inline constexpr uint16_t kNativeLineRecord = 1;    // polyline
inline constexpr uint16_t kNativeSplineRecord = 2;  // quadratic B-spline
inline constexpr uint32_t kNativeContourHeaderSize = 16;
inline constexpr uint32_t kNativeCurveHeaderSize = 4;
inline constexpr uint32_t kNativePointSize = 8;

// A point of the native format: 16.16 fixed-point pixels.
struct NativeFixedPoint {
  int32_t x;
  int32_t y;
};

inline constexpr uint32_t kGlyphOutlineError = 0xFFFFFFFFu;
inline constexpr uint8_t kShiftJisCharset = 128;

// The font operations the song font uses. Installed as a table so that tests can put a scripted
// font system in place of the real one.
struct FontServices {
  // The logical height of a font of `points` points on dc: -(points x vertical dpi / 72, rounded).
  int32_t (*fontHeight)(DrawContext dc, int32_t points);
  // The first TrueType font installed under `face` (a name in the system's multi-byte code page),
  // made with `height`, width 0 and that font's own other settings; null when no TrueType font has
  // that name.
  PlatformFont (*createTrueTypeFont)(DrawContext dc, const char* face, int32_t height);
  // A font of `face` in `charset`, mapped by the system to what is installed; null on failure.
  PlatformFont (*createFont)(int32_t height, uint8_t charset, const char* face);
  // Selects font into dc and returns what was selected before (null when dc or font is null).
  PlatformFont (*selectFont)(DrawContext dc, PlatformFont font);
  void (*deleteFont)(PlatformFont font);
  // The outline of character `code` of the font selected into dc in the native record format
  // (contour headers and curve records, see host/glyph_outline.h). With size 0 it returns the
  // number of bytes the outline needs; otherwise it fills at most `size` bytes of buffer and
  // returns the bytes written. kGlyphOutlineError on failure. metrics is filled on success.
  uint32_t (*glyphOutline)(DrawContext dc, uint32_t code, GlyphMetrics* metrics, uint32_t size, void* buffer,
                           const GlyphTransform* transform);
};

// The platform's own font operations (host/win32 or host/standin).
const FontServices& nativeFontServices();
// The font operations in use: the platform's own unless replaced.
const FontServices& fontServices();
// Replaces the font operations in use; null restores the platform's own. The table must outlive
// its use.
void setFontServices(const FontServices* fonts);
// ---- end of fonts ------------------------------------------------------------------------------

}  // namespace mb
