// Windows side of the song font: GDI fonts and native glyph outlines.
#include <windows.h>

#include <cstring>

#include "base/platform.h"

namespace mb {

namespace {

struct PickRequest {
  HFONT* font;
  int32_t height;
};

int32_t fontHeight(DrawContext dc, int32_t points) {
  return -MulDiv(points, GetDeviceCaps(static_cast<HDC>(dc), LOGPIXELSY), 72);
}

}  // namespace

// Font enumeration callback: the first TrueType font of the face wins, with its own weight,
// italic flag, character set and other settings, made at the requested height.
int CALLBACK pickTrueTypeFont(const LOGFONTA* logfont, const TEXTMETRICA*, DWORD fontType, LPARAM request) {
  if (!(fontType & TRUETYPE_FONTTYPE)) return 1;
  auto* pick = reinterpret_cast<PickRequest*>(request);
  if (*pick->font) return 0;
  LOGFONTA copy;
  std::memcpy(&copy, logfont, sizeof(copy));
  copy.lfWidth = 0;
  copy.lfHeight = pick->height;
  *pick->font = CreateFontIndirectA(&copy);
  return 0;
}

namespace {

PlatformFont createTrueTypeFont(DrawContext dc, const char* face, int32_t height) {
  HFONT font = nullptr;
  PickRequest request{&font, height};
  EnumFontsA(static_cast<HDC>(dc), face, pickTrueTypeFont, reinterpret_cast<LPARAM>(&request));
  return font;
}

PlatformFont createFont(int32_t height, uint8_t charset, const char* face) {
  return CreateFontA(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, charset, 0, 0, 0, 0, face);
}

PlatformFont selectFont(DrawContext dc, PlatformFont font) {
  if (!dc || !font) return nullptr;
  return SelectObject(static_cast<HDC>(dc), static_cast<HGDIOBJ>(font));
}

void deleteFont(PlatformFont font) { DeleteObject(static_cast<HGDIOBJ>(font)); }

uint32_t glyphOutline(DrawContext dc, uint32_t code, GlyphMetrics* metrics, uint32_t size, void* buffer,
                      const GlyphTransform* transform) {
  MAT2 matrix;
  const int32_t values[4] = {transform->m11, transform->m12, transform->m21, transform->m22};
  FIXED* fields[4] = {&matrix.eM11, &matrix.eM12, &matrix.eM21, &matrix.eM22};
  for (int i = 0; i < 4; ++i) {
    fields[i]->fract = static_cast<WORD>(static_cast<uint32_t>(values[i]) & 0xFFFFu);
    fields[i]->value = static_cast<short>(values[i] >> 16);
  }
  GLYPHMETRICS glyph{};
  DWORD result =
      GetGlyphOutlineA(static_cast<HDC>(dc), code, GGO_NATIVE, &glyph, size, size ? buffer : nullptr, &matrix);
  if (result == GDI_ERROR) return kGlyphOutlineError;
  metrics->cellIncX = glyph.gmCellIncX;
  metrics->cellIncY = glyph.gmCellIncY;
  return result;
}

struct FaceVisit {
  FaceVisitor visit;
  void* data;
};

int CALLBACK visitFace(const LOGFONTA* logfont, const TEXTMETRICA*, DWORD fontType, LPARAM visit) {
  const auto* v = reinterpret_cast<const FaceVisit*>(visit);
  char face[LF_FACESIZE + 1] = {};
  std::memcpy(face, logfont->lfFaceName, LF_FACESIZE);  // terminated whatever the system left
  v->visit(face, fontType, v->data);
  return 1;
}

void enumerateFaces(DrawContext dc, FaceVisitor visit, void* data) {
  if (!dc || !visit) return;
  FaceVisit v{visit, data};
  EnumFontsA(static_cast<HDC>(dc), nullptr, visitFace, reinterpret_cast<LPARAM>(&v));
}

const FontServices kWin32FontServices = {fontHeight, createTrueTypeFont, createFont,    selectFont,
                                         deleteFont, glyphOutline,       enumerateFaces};

}  // namespace

const FontServices& nativeFontServices() { return kWin32FontServices; }

}  // namespace mb
