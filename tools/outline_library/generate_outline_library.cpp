// Writes the glyph records and rows of the built-in outline library (render/outline_library.cpp
// includes the file) from four TrueType fonts:
//
//   generate_outline_library [--sans F] [--oblique F] [--bold F] [--gothic F] OUTPUT
//
// Row 0 and the Latin characters of the texts come from the sans-serif font, row 1 from its oblique,
// the logotype (row 2) from its bold face and the Japanese characters from the full-width gothic
// font. Every glyph is converted unscaled (one em = one unit, y up), its points merged as
// addOutlinePoint merges them, and checked for the fill; a font with cubic outlines or with contours
// that cross or run the wrong way is refused. The output depends only on the fonts, so running the
// tool again gives the same bytes.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/outline_library/font_contours.h"
// (after it: these need ft2build.h)
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H

namespace {

using mb::OutlineCurve;
using mb::OutlineLine;
using mb::OutlinePoint;

enum FontRole { kSans, kOblique, kBold, kGothic, kFontRoles };

struct FontSource {
  const char* option;
  const char* prefix;  // of the record names
  std::string path;
  FT_Face face = nullptr;
};

// One glyph record as it will be stored.
struct Record {
  std::string name;
  std::string comment;
  float advance = 0.0f;
  std::vector<OutlinePoint> points;
  std::vector<OutlineLine> lines;
  std::vector<OutlineCurve> curves;
};

constexpr float kEmptyAdvance = 0.333f;
constexpr int kRowCount = 34;
constexpr int kEmpty = -1;  // the empty outline of codes 32 and 127
constexpr int kNull = -2;   // no glyph

// The texts of rows 3 to 33, one glyph per character; a row without a text lists the glyphs of
// the row `sameAs`.
struct TextRow {
  const char* text;
  int sameAs = -1;
};

const TextRow kTextRows[kRowCount - 3] = {
    {"現在の設定"},
    {"オプションの変更（順次選択）"},
    {"Z,X"},
    {"A,S"},
    {"C,V"},
    {"D,F"},
    {"E,R"},
    {"オプションの変更（番号指定）"},
    {"T**"},
    {"P**"},
    {"I**"},
    {"B**"},
    {"L**"},
    {"**はオプション番号（二桁）"},
    {"例）T01（カラーオプション01を指定）"},
    {"O"},
    {"M"},
    {"G"},
    {"テーマカラー"},
    {"画面効果"},
    {"曲情報の表示形式"},
    {"背景"},
    {"視点"},
    {nullptr, 21},
    {nullptr, 22},
    {nullptr, 23},
    {nullptr, 24},
    {nullptr, 25},
    {nullptr, 3},
    {"曲情報"},
    {"ロゴ"},
};

const char kLogotype[] = "Mirabelune";

std::vector<uint32_t> decodeUtf8(const char* text) {
  std::vector<uint32_t> codes;
  for (const auto* p = reinterpret_cast<const unsigned char*>(text); *p;) {
    int extra = *p >= 0xF0 ? 3 : *p >= 0xE0 ? 2 : *p >= 0xC0 ? 1 : 0;
    uint32_t code = *p++ & (0x7F >> extra);
    while (extra-- > 0) code = (code << 6) | (*p++ & 0x3F);
    codes.push_back(code);
  }
  return codes;
}

std::string utf8(uint32_t code) {
  std::string s;
  if (code < 0x80) {
    s += static_cast<char>(code);
  } else if (code < 0x800) {
    s += static_cast<char>(0xC0 | (code >> 6));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (code >> 12));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  }
  return s;
}

// The shortest text that reads back as the same float, as a C++ float literal.
std::string floatLiteral(float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  std::string s(text, result.ptr);
  if (s.find_first_of(".e") == std::string::npos) s += ".0";
  return s + "f";
}

// Name ID 5 (the version string) of the font, from its first ASCII or UTF-16 entry.
std::string fontVersion(FT_Face face) {
  for (FT_UInt i = 0, n = FT_Get_Sfnt_Name_Count(face); i < n; ++i) {
    FT_SfntName name;
    if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != TT_NAME_ID_VERSION_STRING) continue;
    std::string text;
    const bool wide = name.platform_id == TT_PLATFORM_MICROSOFT || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
    for (FT_UInt k = wide ? 1 : 0; k < name.string_len; k += wide ? 2 : 1) text += static_cast<char>(name.string[k]);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  return "unknown version";
}

class LibraryBuilder {
 public:
  explicit LibraryBuilder(FontSource* fonts) : fonts_(fonts) {}

  // The record index of the character in the font, converting it on first use; false with a message.
  bool glyph(FontRole role, uint32_t code, int* index, std::string* error) {
    const auto key = std::make_pair(static_cast<int>(role), code);
    if (auto found = byGlyph_.find(key); found != byGlyph_.end()) {
      *index = found->second;
      return true;
    }
    mb::outline_tool::FontGlyph glyph;
    if (!mb::outline_tool::loadFontGlyph(fonts_[role].face, code, &glyph, error)) return false;
    Record record;
    char name[32];
    std::snprintf(name, sizeof name, "k%s%04X", fonts_[role].prefix, static_cast<unsigned>(code));
    record.name = name;
    const bool printable = code >= 0x21 && code != '\\' && code != 0x7F;
    char comment[96];
    std::snprintf(comment, sizeof comment, "U+%04X%s%s, %s %s", static_cast<unsigned>(code), printable ? " " : "",
                  printable ? utf8(code).c_str() : "", fonts_[role].face->family_name, fonts_[role].face->style_name);
    record.comment = comment;
    record.advance = glyph.advance;
    for (const mb::test::Contour& contour : glyph.contours) {
      for (const mb::test::ContourSegment& s : contour) {
        const uint16_t start = addPoint(&record, s.start);
        if (s.curve) {
          const uint16_t control = addPoint(&record, s.control);
          record.curves.push_back({control, start, addPoint(&record, s.end)});
        } else {
          record.lines.push_back({addPoint(&record, s.end), start});
        }
      }
    }
    *index = static_cast<int>(records_.size());
    records_.push_back(std::move(record));
    byGlyph_[key] = *index;
    return true;
  }

  const std::vector<Record>& records() const { return records_; }

 private:
  // As addOutlinePoint: the latest point that compares equal, or a new one. A TrueType glyph has at
  // most 32767 points and at most as many implied ones, so the indices fit 16 bits.
  static uint16_t addPoint(Record* record, const OutlinePoint& p) {
    for (size_t i = record->points.size(); i-- > 0;)
      if (record->points[i].x == p.x && record->points[i].y == p.y) return static_cast<uint16_t>(i);
    record->points.push_back(p);
    return static_cast<uint16_t>(record->points.size() - 1);
  }

  FontSource* fonts_;
  std::vector<Record> records_;
  std::map<std::pair<int, uint32_t>, int> byGlyph_;
};

// Appends items separated by ", " to a line that has reached `column`, breaking lines before
// 120 columns and indenting continued lines to that column.
class Wrapper {
 public:
  Wrapper(std::string* out, size_t column) : out_(out), indent_(column, ' '), column_(column) {}
  void item(const std::string& text) {
    if (first_) {
      first_ = false;
    } else if (column_ + 2 + text.size() + 2 > 120) {  // room for the closing "};"
      *out_ += ",\n" + indent_;
      column_ = indent_.size();
    } else {
      *out_ += ", ";
      column_ += 2;
    }
    *out_ += text;
    column_ += text.size();
  }

 private:
  std::string* out_;
  std::string indent_;
  size_t column_;
  bool first_ = true;
};

std::string recordText(const Record& r) {
  const size_t points = r.points.size(), lines = r.lines.size(), curves = r.curves.size();
  std::string s = "// " + r.comment + "\n";
  s += "constinit GlyphRecord<" + std::to_string(points) + ", " + std::to_string(lines) + ", " +
       std::to_string(curves) + "> " + r.name + "{\n";
  s += "    {" + floatLiteral(r.advance) + ", " + std::to_string(points) + ", " + std::to_string(points) + ", " +
       std::to_string(lines) + ", " + std::to_string(curves) + ", " + r.name + ".points, " +
       (lines ? r.name + ".lines" : std::string("nullptr")) + ", " +
       (curves ? r.name + ".curves" : std::string("nullptr")) + "}";
  auto block = [&s](auto&& each, size_t count) {
    s += ",\n    {";
    Wrapper wrap(&s, 5);
    for (size_t i = 0; i < count; ++i) wrap.item(each(i));
    s += "}";
  };
  block([&](size_t i) { return "{" + floatLiteral(r.points[i].x) + ", " + floatLiteral(r.points[i].y) + "}"; }, points);
  if (lines) {
    block(
        [&](size_t i) {
          return "{" + std::to_string(r.lines[i].endPoint) + ", " + std::to_string(r.lines[i].startPoint) + "}";
        },
        lines);
  }
  if (curves) {
    block(
        [&](size_t i) {
          const OutlineCurve& c = r.curves[i];
          return "{" + std::to_string(c.controlPoint) + ", " + std::to_string(c.startPoint) + ", " +
                 std::to_string(c.endPoint) + "}";
        },
        curves);
  }
  return s + "};\n\n";
}

bool build(FontSource* fonts, std::string* out, std::string* error) {
  LibraryBuilder builder(fonts);
  std::vector<int> rows[kRowCount];

  // Row 0: the font by character code.
  for (uint32_t code = 0; code <= 128; ++code) {
    int index = kNull;
    if (code == 32 || code == 127) {
      index = kEmpty;
    } else if (code > 32) {
      const uint32_t shown = code == 92 ? 0xA5 : code == 128 ? 0x5C : code;  // yen sign; backslash last
      if (!builder.glyph(kSans, shown, &index, error)) return false;
    }
    rows[0].push_back(index);
  }
  for (uint32_t letter = 'a'; letter <= 'z'; ++letter) {
    if (!builder.glyph(kOblique, letter, &rows[1].emplace_back(), error)) return false;
  }
  for (const char* p = kLogotype; *p; ++p) {
    if (!builder.glyph(kBold, static_cast<unsigned char>(*p), &rows[2].emplace_back(), error)) return false;
  }
  for (int row = 3; row < kRowCount; ++row) {
    const TextRow& text = kTextRows[row - 3];
    if (!text.text) continue;
    for (uint32_t code : decodeUtf8(text.text)) {
      int& index = rows[row].emplace_back();
      if (code < 0x80)
        index = rows[0][code];  // Latin characters are the row-0 glyphs
      else if (!builder.glyph(kGothic, code, &index, error))
        return false;
    }
  }

  *out += "// Glyph records and rows of the built-in outline library, written by\n";
  *out += "// tools/outline_library/generate_outline_library (build target outline_library_glyphs) from:\n";
  for (int role = 0; role < kFontRoles; ++role) {
    const FontSource& f = fonts[role];
    *out += "//   " + std::string(f.face->family_name) + " " + f.face->style_name + " (" + fontVersion(f.face) + ")\n";
  }
  *out += "// Their notices: render/outline_library_fonts.txt. Do not edit this file by hand.\n\n";
  *out += "// clang-format off\n\n";
  *out += "// Codes 32 and 127.\nconstinit GlyphRecord<0, 0, 0> kEmpty{{" + floatLiteral(kEmptyAdvance) +
          ", 0, 0, 0, 0, nullptr, nullptr, nullptr}};\n\n";
  for (const Record& r : builder.records()) *out += recordText(r);

  auto entry = [&](int index) {
    return index == kNull ? std::string("nullptr")
                          : "&" + (index == kEmpty ? std::string("kEmpty") : builder.records()[index].name) + ".header";
  };
  for (int row = 0; row < kRowCount; ++row) {
    if (rows[row].empty()) continue;
    *out += "const OutlineGeometry* const kRow" + std::to_string(row) + "[] = {\n    ";
    Wrapper wrap(out, 4);
    for (int index : rows[row]) wrap.item(entry(index));
    *out += "};\n\n";
  }
  *out += "constexpr OutlineRow kRows[" + std::to_string(kRowCount) + "] = {\n    ";
  Wrapper wrap(out, 4);
  for (int row = 0; row < kRowCount; ++row) {
    const int from = row >= 3 && !kTextRows[row - 3].text ? kTextRows[row - 3].sameAs : row;
    wrap.item("{" + std::to_string(rows[from].size()) + ", kRow" + std::to_string(from) + "}");
  }
  *out += "};\n\n// clang-format on\n";
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  FontSource fonts[kFontRoles] = {
      {"--sans", "Sans", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
      {"--oblique", "Oblique", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"},
      {"--bold", "Bold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"},
      {"--gothic", "Gothic", "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"},
  };
  const char* output = nullptr;
  for (int i = 1; i < argc; ++i) {
    bool known = false;
    for (FontSource& f : fonts) {
      if (std::strcmp(argv[i], f.option) == 0 && i + 1 < argc) {
        f.path = argv[++i];
        known = true;
      }
    }
    if (!known && !output && argv[i][0] != '-') {
      output = argv[i];
    } else if (!known) {
      std::fprintf(stderr, "usage: generate_outline_library [--sans F] [--oblique F] [--bold F] [--gothic F] OUTPUT\n");
      return 2;
    }
  }
  if (!output) {
    std::fprintf(stderr, "generate_outline_library: no output file given\n");
    return 2;
  }

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) {
    std::fprintf(stderr, "generate_outline_library: FreeType did not start\n");
    return 1;
  }
  std::string error, text;
  bool ok = true;
  for (FontSource& f : fonts) {
    if (ok && !(f.face = mb::outline_tool::openTrueTypeFont(library, f.path, &error))) ok = false;
  }
  ok = ok && build(fonts, &text, &error);
  FT_Done_FreeType(library);  // closes the faces too
  if (!ok) {
    std::fprintf(stderr, "generate_outline_library: %s\n", error.c_str());
    return 1;
  }
  FILE* file = std::fopen(output, "wb");
  const bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
  if (!file || std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "generate_outline_library: cannot write %s\n", output);
    return 1;
  }
  return 0;
}
