// The platform seam: the few operations of the operating system that the host needs.
// platform/win32 implements them with the Windows API; platform/standin implements them on Linux for the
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

// ---- Modal dialogs: a dialog template of a library, run by the system, answered by the host ----
// The open dialog, opaque to the host.
using DialogHandle = void*;

// The notification of a drop-down list whose selection changed (the system's number).
inline constexpr int32_t kListSelectionChanged = 1;

// The controls of an open dialog, addressed by their ids.
struct DialogControls {
  void (*setText)(DialogHandle dialog, int32_t control, const char* text);
  // Drop-down lists. addItem puts the text in its sorted place when the list sorts, else last;
  // insertItem puts it at index. Both give the new item's index, or -1.
  int32_t (*addItem)(DialogHandle dialog, int32_t control, const char* text);
  int32_t (*insertItem)(DialogHandle dialog, int32_t control, int32_t index, const char* text);
  // The first item whose whole text equals text, letter case aside; -1 when none.
  int32_t (*findItem)(DialogHandle dialog, int32_t control, const char* text);
  // Selects item index (-1: none); the selected item, -1 when none.
  void (*selectItem)(DialogHandle dialog, int32_t control, int32_t index);
  int32_t (*selectedItem)(DialogHandle dialog, int32_t control);
  // The text of item index into buffer, at most size - 1 characters and a NUL; false when there is
  // no such item.
  bool (*itemText)(DialogHandle dialog, int32_t control, int32_t index, char* buffer, int32_t size);
  // Check boxes.
  void (*setChecked)(DialogHandle dialog, int32_t control, bool checked);
  bool (*isChecked)(DialogHandle dialog, int32_t control);
  // Ends the dialog: the modal run returns result once the message at hand has been answered.
  void (*end)(DialogHandle dialog, int32_t result);
};

// What answers a dialog's messages. Every call gets the platform's controls and the dialog.
struct DialogHandler {
  // The dialog and its controls exist, before it is shown.
  void (*opened)(const DialogControls& controls, DialogHandle dialog);
  // A control's command with its notification code; true when the command was acted on.
  bool (*command)(const DialogControls& controls, DialogHandle dialog, int32_t control, int32_t notification);
  // The dialog is asked to close (from its window menu or the keyboard) with code.
  void (*closing)(const DialogControls& controls, DialogHandle dialog, int32_t code);
};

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
  // Copies width x height pixels from the context's origin into the window's client area at (x, y);
  // nothing without a window (null).
  void (*present)(WindowHandle window, DrawContext source, int32_t x, int32_t y, int32_t width, int32_t height);

  // The window's client-area device context with a transparent text background; null on failure.
  DrawContext (*acquireWindowContext)(WindowHandle window);
  void (*releaseWindowContext)(WindowHandle window, DrawContext context);
  // Writes length characters of text at (x, y) in the colour 0x00BBGGRR.
  void (*drawText)(DrawContext context, int32_t x, int32_t y, uint32_t colour, const char* text, int32_t length);

  // Runs the dialog of template `resource` of module modally, owned by owner, answered by handler;
  // returns the result the dialog was ended with, or -1 when it could not be made.
  int32_t (*modalDialog)(void* module, int32_t resource, WindowHandle owner, const DialogHandler* handler);
};

// The platform's own services (platform/win32 or platform/standin).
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

// Font type bits of an enumerated face (the system's numbers).
inline constexpr uint32_t kTrueTypeFontType = 4;

// Called for every installed face with its name (system multi-byte code page) and font type bits.
using FaceVisitor = void (*)(const char* face, uint32_t fontType, void* data);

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
  // Visits the installed fonts of dc, all faces, as the system enumerates them (a face may come
  // once for each of its character sets and styles). Nothing when dc is null.
  void (*enumerateFaces)(DrawContext dc, FaceVisitor visit, void* data);
};

// The platform's own font operations (platform/win32 or platform/standin).
const FontServices& nativeFontServices();
// The font operations in use: the platform's own unless replaced.
const FontServices& fontServices();
// Replaces the font operations in use; null restores the platform's own. The table must outlive
// its use.
void setFontServices(const FontServices* fonts);
// ---- end of fonts ------------------------------------------------------------------------------

}  // namespace mb
