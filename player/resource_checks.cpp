#include "player/resource_checks.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/options_dialog.h"
#include "player/dialog_template.h"
#include "player/report.h"

namespace player {

namespace {

constexpr WORD kJapanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// The dialog's own frame: a caption and a modal frame but no window menu, centred, with its own
// font; no menu, the system's dialog class.
constexpr uint32_t kDialogStyle = WS_CAPTION | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
constexpr int16_t kDialogPlace[4] = {22, 17, 191, 190};
constexpr char16_t kCaption[] = u"Mirabelune Visual Options";
constexpr uint16_t kPointSize = 11;
constexpr char16_t kTypeface[] = u"\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF";  // MS P Gothic, full-width

// One control as it is to be: id, class, text (null: the banner bitmap's resource), place and
// size in dialog units, style word besides WS_CHILD | WS_VISIBLE, which every control has.
struct Control {
  uint32_t id;
  const char16_t* windowClass;
  const char16_t* text;
  int16_t x, y, cx, cy;
  uint32_t style;
};

constexpr uint32_t kEveryControl = WS_CHILD | WS_VISIBLE;
constexpr uint32_t kLabel = SS_NOPREFIX | WS_GROUP;
constexpr uint32_t kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr uint32_t kCheckBox = BS_AUTOCHECKBOX | WS_TABSTOP;

// In template order, which is the tab order. The labels name the song-information font, the
// song-information style, the effect, the colour, the background and the viewpoint; the check
// boxes mean always show the song information and show the logo at start.
constexpr Control kControls[] = {
    {mb::kOkButton, u"Button", u"OK", 142, 170, 39, 11, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP},
    {mb::kCancelButton, u"Button", u"Cancel", 91, 170, 39, 11, WS_GROUP | WS_TABSTOP},
    {mb::kFontList, u"ComboBox", u"", 69, 50, 114, 130, kList | CBS_SORT},
    {mb::kInfoStylePolicyList, u"ComboBox", u"", 69, 65, 114, 130, kList},
    {mb::kEffectPolicyList, u"ComboBox", u"", 69, 80, 114, 130, kList},
    {mb::kColourPolicyList, u"ComboBox", u"", 69, 95, 114, 130, kList},
    {mb::kBackgroundPolicyList, u"ComboBox", u"", 69, 110, 114, 130, kList},
    {mb::kViewpointPolicyList, u"ComboBox", u"", 69, 125, 114, 130, kList},
    {1001, u"Static", u"\u66F2\u60C5\u5831\u30D5\u30A9\u30F3\u30C8", 9, 51, 58, 8, kLabel},
    {1002, u"Static", u"\u66F2\u60C5\u5831\u30B9\u30BF\u30A4\u30EB", 9, 66, 58, 8, kLabel},
    {1003, u"Static", u"\u52B9\u679C", 9, 81, 56, 8, kLabel},
    {1004, u"Static", u"\u30AB\u30E9\u30FC", 9, 96, 55, 8, kLabel},
    {1005, u"Static", u"\u80CC\u666F", 9, 111, 57, 8, kLabel},
    {1006, u"Static", u"\u8996\u70B9", 9, 126, 58, 8, kLabel},
    {mb::kAlwaysShowInfoBox, u"Button", u"\u66F2\u60C5\u5831\u3092\u5E38\u306B\u8868\u793A", 9, 141, 82, 10, kCheckBox},
    {mb::kShowLogoBox, u"Button", u"\u8D77\u52D5\u6642\u306B\u30ED\u30B4\u3092\u8868\u793A", 9, 153, 82, 10, kCheckBox},
    {mb::kBannerPicture, u"Static", nullptr, 0, 0, 191, 29, SS_BITMAP},
    {mb::kVersionLine, u"Static", u"verion 3.0", 71, 39, 109, 8, kLabel},  // replaced when the dialog opens
};
constexpr size_t kControlCount = sizeof kControls / sizeof kControls[0];

// A text for the log: characters outside ASCII as \uXXXX.
std::string shown(const std::u16string& text) {
  std::string out = "\"";
  for (const char16_t c : text) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, c >= 0x20 && c < 0x7F ? "%c" : "\\u%04X", static_cast<unsigned>(c));
    out += escaped;
  }
  return out + "\"";
}

std::string shown(const NameOrOrdinal& value) {
  if (!value.isOrdinal) return shown(value.name);
  char text[8];
  std::snprintf(text, sizeof text, "#%u", value.ordinal);
  return text;
}

std::string hex(uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(word));
  return text;
}

std::string place(int16_t x, int16_t y, int16_t cx, int16_t cy) {
  char text[48];
  std::snprintf(text, sizeof text, "(%d, %d) %d x %d", x, y, cx, cy);
  return text;
}

// Class names are compared as the system compares them, without regard to case.
bool sameClass(const std::u16string& a, const std::u16string& b) {
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// `what` is `is`, not `wanted`: a failure unless the two are the same.
void expectSame(const std::string& what, const std::string& is, const std::string& wanted) {
  if (is != wanted) fail(what + " is " + is + ", not " + wanted);
}

void checkControl(size_t index, const DialogItem& item, const Control& wanted) {
  const std::string what = "dialog 101, control " + std::to_string(index + 1) + " (" + std::to_string(wanted.id) + ")";
  expectSame(what + ": the id", std::to_string(item.id), std::to_string(wanted.id));
  const std::u16string windowClass = className(item.windowClass);
  if (!sameClass(windowClass, wanted.windowClass)) {
    fail(what + ": the class is " + shown(item.windowClass) + ", not " + shown(std::u16string(wanted.windowClass)));
  }
  NameOrOrdinal text;
  if (wanted.text) {
    text.name = wanted.text;
  } else {
    text.isOrdinal = true;
    text.ordinal = mb::kBannerBitmapResource;
  }
  expectSame(what + ": the text", shown(item.text), shown(text));
  expectSame(what + ": the place", place(item.x, item.y, item.cx, item.cy),
             place(wanted.x, wanted.y, wanted.cx, wanted.cy));
  expectSame(what + ": the style", hex(item.style), hex(wanted.style | kEveryControl));
  expectSame(what + ": the extended style", hex(item.exStyle), hex(0));
  expectSame(what + ": the creation data", std::to_string(item.creationDataSize) + " bytes", "0 bytes");
}

// The template against the dialog as it is to be: its frame, font and caption, then each control
// in tab order.
void checkDialogTemplate(const uint8_t* bytes, size_t size) {
  DialogTemplate dialog;
  const bool whole = parseDialogTemplate(bytes, size, dialog);
  std::printf("resources: dialog 101, language %u, style 0x%08lX, %u controls at (%d, %d) %d x %d\n", kJapanese,
              static_cast<unsigned long>(dialog.style), static_cast<unsigned>(dialog.items.size()), dialog.x, dialog.y,
              dialog.cx, dialog.cy);
  std::string order;
  for (const DialogItem& item : dialog.items) {
    order += ' ';
    order += std::to_string(item.id);
  }
  std::printf("resources: dialog 101, %s of %u bytes, font %u %s, caption %s, tab order%s\n",
              dialog.extended ? "DLGTEMPLATEEX" : "DLGTEMPLATE", static_cast<unsigned>(size), dialog.pointSize,
              shown(dialog.typeface).c_str(), shown(dialog.caption).c_str(), order.c_str());
  if (!whole) fail("dialog 101: the template ends inside its own fields (" + std::to_string(size) + " bytes)");

  expectSame("dialog 101: the style", hex(dialog.style), hex(kDialogStyle));
  expectSame("dialog 101: the extended style", hex(dialog.exStyle), hex(0));
  expectSame("dialog 101: the place", place(dialog.x, dialog.y, dialog.cx, dialog.cy),
             place(kDialogPlace[0], kDialogPlace[1], kDialogPlace[2], kDialogPlace[3]));
  expectSame("dialog 101: the menu", shown(dialog.menu), shown(NameOrOrdinal{}));
  expectSame("dialog 101: the class", shown(dialog.windowClass), shown(NameOrOrdinal{}));
  expectSame("dialog 101: the caption", shown(dialog.caption), shown(kCaption));
  expectSame("dialog 101: the font", std::to_string(dialog.pointSize) + " " + shown(dialog.typeface),
             std::to_string(kPointSize) + " " + shown(kTypeface));
  expectSame("dialog 101: the number of controls", std::to_string(dialog.items.size()), std::to_string(kControlCount));
  for (size_t i = 0; i < dialog.items.size() && i < kControlCount; ++i) checkControl(i, dialog.items[i], kControls[i]);
}

BOOL CALLBACK addLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR languages) {
  reinterpret_cast<std::vector<WORD>*>(languages)->push_back(language);
  return TRUE;
}

}  // namespace

// The dialog in Japanese only, as the template above; the banner 382 x 66 pixels at 24 bits.
void checkResources(HMODULE library) {
  std::vector<WORD> languages;
  EnumResourceLanguagesA(library, reinterpret_cast<LPCSTR>(RT_DIALOG), MAKEINTRESOURCEA(mb::kOptionsDialogResource),
                         addLanguage, reinterpret_cast<LONG_PTR>(&languages));
  HRSRC found = FindResourceExA(library, reinterpret_cast<LPCSTR>(RT_DIALOG),
                                MAKEINTRESOURCEA(mb::kOptionsDialogResource), kJapanese);
  const auto* dialog = found ? static_cast<const uint8_t*>(LockResource(LoadResource(library, found))) : nullptr;
  if (languages != std::vector<WORD>{kJapanese} || !dialog) {
    fail("dialog 101 is not a Japanese (1041) resource of its own");
  } else {
    checkDialogTemplate(dialog, SizeofResource(library, found));
  }
  HRSRC banner =
      FindResourceA(library, MAKEINTRESOURCEA(mb::kBannerBitmapResource), reinterpret_cast<LPCSTR>(RT_BITMAP));
  const auto* header =
      banner ? static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(library, banner))) : nullptr;
  if (!header) {
    fail("no banner bitmap 103");
    return;
  }
  std::printf("resources: banner 103, %ld x %ld x %u\n", static_cast<long>(header->biWidth),
              static_cast<long>(header->biHeight), header->biBitCount);
  if (header->biWidth != 382 || header->biHeight != 66 || header->biBitCount != 24)
    fail("the banner is not 382 x 66 x 24");
}

}  // namespace player
