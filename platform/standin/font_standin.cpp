// Linux side of the song font: faces found with fontconfig, outlines read with FreeType and
// delivered in the same native record format the Windows glyph-outline call fills, so the song
// text path runs natively. Texts and character codes are in the Shift-JIS code page (for fonts of
// another character set, Windows-1252), as on the Japanese system the plug-in targets.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <string>
#include <vector>

#include "base/platform.h"

namespace mb {

namespace {

constexpr uint32_t kContourType = 24;
constexpr uint16_t kCubicRecord = 3;
constexpr int32_t kScreenDpi = 96;

struct StandinFont {
  FT_Face face;
  int32_t height;
  uint8_t charset;
};

FT_Library freetype() {
  static FT_Library library = [] {
    FT_Library created = nullptr;
    if (FT_Init_FreeType(&created) != 0) created = nullptr;
    return created;
  }();
  return library;
}

// Converts bytes between code pages; empty on failure.
std::string convertText(const char* from, const char* to, const char* bytes, size_t length) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return {};
  std::string out(length * 4 + 8, '\0');
  char* in = const_cast<char*>(bytes);
  size_t inLeft = length;
  char* outPtr = out.data();
  size_t outLeft = out.size();
  size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || inLeft != 0) return {};
  out.resize(out.size() - outLeft);
  return out;
}

std::string faceToUtf8(const char* face) { return convertText("CP932", "UTF-8", face, std::strlen(face)); }

PlatformFont openFont(const char* file, int index, int32_t height, uint8_t charset) {
  FT_Library library = freetype();
  if (!library) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file, index, &face) != 0) return nullptr;
  if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  return new StandinFont{face, height, charset};
}

// Device contexts and the font selected into each. The stand-in's device contexts are opaque
// values; a few are enough.
struct Selection {
  DrawContext dc;
  PlatformFont font;
};
Selection gSelections[8];

Selection* selectionOf(DrawContext dc, bool create) {
  for (Selection& s : gSelections) {
    if (s.dc == dc) return &s;
  }
  if (!create) return nullptr;
  // A slot without a font is free: its context may be gone, and its address taken again.
  for (Selection& s : gSelections) {
    if (!s.font) {
      s.dc = dc;
      return &s;
    }
  }
  return nullptr;
}

int32_t fontHeight(DrawContext, int32_t points) { return -((points * kScreenDpi + 36) / 72); }

PlatformFont createTrueTypeFont(DrawContext, const char* face, int32_t height) {
  std::string name = faceToUtf8(face);
  if (name.empty() || !FcInit()) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!set) return nullptr;
  // The face's regular upright style first, then by file, so the pick does not depend on the
  // order of the font cache.
  std::string bestFile;
  int bestIndex = 0;
  int bestScore = 0;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
    FcPatternGetInteger(set->fonts[i], FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(set->fonts[i], FC_SLANT, 0, &slant);
    int score = (weight > FC_WEIGHT_REGULAR ? weight - FC_WEIGHT_REGULAR : FC_WEIGHT_REGULAR - weight) + slant * 1000;
    std::string path = reinterpret_cast<const char*>(file);
    if (bestFile.empty() || score < bestScore || (score == bestScore && path < bestFile)) {
      bestFile = path;
      bestIndex = index;
      bestScore = score;
    }
  }
  FcFontSetDestroy(set);
  if (bestFile.empty()) return nullptr;
  return openFont(bestFile.c_str(), bestIndex, height, 0);
}

PlatformFont createFont(int32_t height, uint8_t charset, const char* face) {
  std::string name = faceToUtf8(face);
  if (!FcInit()) return nullptr;
  FcPattern* pattern = FcPatternCreate();
  if (!name.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  if (charset == kShiftJisCharset) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return nullptr;
  PlatformFont font = nullptr;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    font = openFont(reinterpret_cast<const char*>(file), index, height, charset);
  }
  FcPatternDestroy(match);
  return font;
}

PlatformFont selectFont(DrawContext dc, PlatformFont font) {
  if (!dc || !font) return nullptr;
  Selection* selection = selectionOf(dc, true);
  if (!selection) return nullptr;
  PlatformFont previous = selection->font;
  selection->font = font;
  return previous;
}

void deleteFont(PlatformFont font) {
  if (!font) return;
  for (Selection& s : gSelections) {
    if (s.font == font) s.font = nullptr;
  }
  auto* standin = static_cast<StandinFont*>(font);
  FT_Done_Face(standin->face);
  delete standin;
}

// The Unicode character of a code in the font's code page; 0 when it has none.
uint32_t unicodeOf(uint32_t code, uint8_t charset) {
  char bytes[2];
  size_t length = 0;
  if (code > 0xFF) bytes[length++] = static_cast<char>(code >> 8);
  bytes[length++] = static_cast<char>(code & 0xFF);
  std::string wide = convertText(charset == kShiftJisCharset ? "CP932" : "CP1252", "UTF-32LE", bytes, length);
  if (wide.size() != 4) return 0;
  uint32_t unicode = 0;
  std::memcpy(&unicode, wide.data(), 4);
  return unicode;
}

// Builds the native records of a FreeType outline, given in 16.16 pixels.
class NativeWriter {
 public:
  void contour(const std::vector<FT_Vector>& points, const std::vector<char>& tags) {
    size_t n = points.size();
    if (n == 0) return;
    // The contour starts on the curve: at its first on-curve point, its last one, or between a
    // first and a last control point.
    size_t first = 0;
    FT_Vector start;
    if (onCurve(tags[0])) {
      start = points[0];
      first = 1;
    } else if (onCurve(tags[n - 1])) {
      start = points[n - 1];
      n -= 1;
    } else {
      start = {(points[0].x + points[n - 1].x) / 2, (points[0].y + points[n - 1].y) / 2};
    }
    size_t header = data_.size();
    data_.resize(header + kNativeContourHeaderSize);
    put32(header + 4, kContourType);
    put32(header + 8, static_cast<uint32_t>(start.x));
    put32(header + 12, static_cast<uint32_t>(start.y));

    std::vector<FT_Vector> run;
    uint16_t runType = 0;
    auto flush = [&] {
      if (run.empty()) return;
      record(runType, run);
      run.clear();
    };
    for (size_t i = first; i <= n; ++i) {
      bool closing = i == n;
      FT_Vector p = closing ? start : points[i];
      char tag = closing ? FT_CURVE_TAG_ON : FT_CURVE_TAG(tags[i]);
      if (tag == FT_CURVE_TAG_ON) {
        if (runType == kNativeSplineRecord || runType == kCubicRecord) {
          run.push_back(p);
          flush();
          runType = 0;
        } else if (!closing) {
          runType = kNativeLineRecord;
          run.push_back(p);
        }
      } else {
        uint16_t type = tag == FT_CURVE_TAG_CONIC ? kNativeSplineRecord : kCubicRecord;
        if (runType != type) {
          flush();
          runType = type;
        }
        run.push_back(p);
      }
    }
    flush();
    put32(header, static_cast<uint32_t>(data_.size() - header));
  }

  const std::vector<uint8_t>& data() const { return data_; }

 private:
  static bool onCurve(char tag) { return FT_CURVE_TAG(tag) == FT_CURVE_TAG_ON; }

  void record(uint16_t type, const std::vector<FT_Vector>& points) {
    size_t at = data_.size();
    data_.resize(at + kNativeCurveHeaderSize + points.size() * kNativePointSize);
    data_[at] = static_cast<uint8_t>(type);
    data_[at + 1] = static_cast<uint8_t>(type >> 8);
    data_[at + 2] = static_cast<uint8_t>(points.size());
    data_[at + 3] = static_cast<uint8_t>(points.size() >> 8);
    for (size_t i = 0; i < points.size(); ++i) {
      put32(at + 4 + i * 8, static_cast<uint32_t>(points[i].x));
      put32(at + 8 + i * 8, static_cast<uint32_t>(points[i].y));
    }
  }

  void put32(size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) data_[at + i] = static_cast<uint8_t>(value >> (8 * i));
  }

  std::vector<uint8_t> data_;
};

// font units * scale (16.16 pixels per unit, itself 16.16) rounded, as 16.16 pixels.
FT_Pos scaleUnits(FT_Pos units, int64_t pixelsPerEm, int64_t unitsPerEm) {
  int64_t numerator = static_cast<int64_t>(units) * pixelsPerEm * 65536;
  int64_t half = unitsPerEm / 2;
  return static_cast<FT_Pos>(numerator >= 0 ? (numerator + half) / unitsPerEm : -((-numerator + half) / unitsPerEm));
}

uint32_t glyphOutline(DrawContext dc, uint32_t code, GlyphMetrics* metrics, uint32_t size, void* buffer,
                      const GlyphTransform* transform) {
  Selection* selection = selectionOf(dc, false);
  if (!selection || !selection->font) return kGlyphOutlineError;
  auto* font = static_cast<StandinFont*>(selection->font);
  FT_Face face = font->face;
  uint32_t unicode = unicodeOf(code, font->charset);
  FT_UInt index = unicode ? FT_Get_Char_Index(face, unicode) : 0;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return kGlyphOutlineError;
  }
  const int64_t unitsPerEm = face->units_per_EM;
  int64_t pixelsPerEm = font->height < 0 ? -static_cast<int64_t>(font->height) : 0;
  if (font->height > 0) {
    int64_t cell = face->ascender - face->descender;
    pixelsPerEm = cell > 0 ? (font->height * unitsPerEm + cell / 2) / cell : font->height;
  }
  if (pixelsPerEm == 0) pixelsPerEm = -fontHeight(dc, 12);

  const FT_Outline& outline = face->glyph->outline;
  NativeWriter writer;
  int start = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    int end = outline.contours[c];
    std::vector<FT_Vector> points;
    std::vector<char> tags;
    for (int i = start; i <= end && i < outline.n_points; ++i) {
      FT_Pos x = scaleUnits(outline.points[i].x, pixelsPerEm, unitsPerEm);
      FT_Pos y = scaleUnits(outline.points[i].y, pixelsPerEm, unitsPerEm);
      int64_t tx = (static_cast<int64_t>(transform->m11) * x + static_cast<int64_t>(transform->m21) * y) / 65536;
      int64_t ty = (static_cast<int64_t>(transform->m12) * x + static_cast<int64_t>(transform->m22) * y) / 65536;
      points.push_back({static_cast<FT_Pos>(tx), static_cast<FT_Pos>(ty)});
      tags.push_back(outline.tags[i]);
    }
    writer.contour(points, tags);
    start = end + 1;
  }
  const std::vector<uint8_t>& data = writer.data();
  int64_t advance = scaleUnits(face->glyph->metrics.horiAdvance, pixelsPerEm, unitsPerEm);
  metrics->cellIncX = static_cast<int16_t>((advance + 32768) >> 16);
  metrics->cellIncY = 0;
  if (size == 0) return static_cast<uint32_t>(data.size());
  if (size < data.size() || !buffer) return kGlyphOutlineError;
  std::memcpy(buffer, data.data(), data.size());
  return static_cast<uint32_t>(data.size());
}

// Every installed font by its first family name in the Shift-JIS code page, in the order
// fontconfig lists them (one for each style, as the system enumerates a face for each); names the
// code page cannot hold or longer than the system's 31 bytes are left out. TrueType files are
// TrueType faces.
void enumerateFaces(DrawContext dc, FaceVisitor visit, void* data) {
  if (!dc || !visit || !FcInit()) return;
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, nullptr);
  FcFontSet* set = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  if (!set) return;
  for (int i = 0; i < set->nfont; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    const char* utf8 = reinterpret_cast<const char*>(family);
    const std::string face = convertText("UTF-8", "CP932", utf8, std::strlen(utf8));
    if (face.empty() || face.size() > 31) continue;
    FcChar8* format = nullptr;
    const bool trueType = FcPatternGetString(set->fonts[i], FC_FONTFORMAT, 0, &format) == FcResultMatch &&
                          std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0;
    visit(face.c_str(), trueType ? kTrueTypeFontType : 0u, data);
  }
  FcFontSetDestroy(set);
}

const FontServices kStandinFontServices = {fontHeight, createTrueTypeFont, createFont,    selectFont,
                                           deleteFont, glyphOutline,       enumerateFaces};

}  // namespace

const FontServices& nativeFontServices() { return kStandinFontServices; }

}  // namespace mb

// Fontconfig keeps a few blocks of its parsed configuration unreachable for the life of the
// process; the leak checker of the sanitizer builds is told so. Harmless without a sanitizer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
