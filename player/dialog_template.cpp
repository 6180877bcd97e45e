#include "player/dialog_template.h"

#include <cstring>

namespace player {

namespace {

constexpr uint32_t kSetFont = 0x40;  // DS_SETFONT (DS_SHELLFONT includes it)

// Little-endian fields from the template's bytes; a read past the end gives zero and marks the
// reader failed, and it stays at the end from then on.
class Reader {
 public:
  Reader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(size) {}

  bool ok() const { return ok_; }

  uint16_t word() {
    uint16_t value = 0;
    take(&value, sizeof value);
    return value;
  }
  uint32_t dword() {
    uint32_t value = 0;
    take(&value, sizeof value);
    return value;
  }
  int16_t coordinate() { return static_cast<int16_t>(word()); }
  uint8_t byte() {
    uint8_t value = 0;
    take(&value, sizeof value);
    return value;
  }

  // A NUL-terminated UTF-16 text.
  std::u16string text() {
    std::u16string out;
    while (ok_) {
      const uint16_t c = word();
      if (c == 0) break;
      out.push_back(static_cast<char16_t>(c));
    }
    return out;
  }

  // 0x0000: none; 0xFFFF and a 16-bit ordinal; otherwise a text.
  NameOrOrdinal nameOrOrdinal() {
    NameOrOrdinal value;
    if (at_ + 2 <= size_ && bytes_[at_] == 0xFF && bytes_[at_ + 1] == 0xFF) {
      word();
      value.isOrdinal = true;
      value.ordinal = word();
    } else {
      value.name = text();
    }
    return value;
  }

  void skip(size_t count) {
    if (count > size_ - at_) return fail();
    at_ += count;
  }
  // Items start on a four-byte boundary from the template's start.
  void alignToDword() { skip((4 - at_ % 4) % 4); }

 private:
  void take(void* to, size_t count) {
    if (count > size_ - at_) return fail();
    std::memcpy(to, bytes_ + at_, count);
    at_ += count;
  }
  void fail() {
    ok_ = false;
    at_ = size_;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

void readPlace(Reader& reader, int16_t& x, int16_t& y, int16_t& cx, int16_t& cy) {
  x = reader.coordinate();
  y = reader.coordinate();
  cx = reader.coordinate();
  cy = reader.coordinate();
}

}  // namespace

bool parseDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate& dialog) {
  dialog = {};
  Reader reader(bytes, size);
  dialog.extended = size >= 4 && bytes[0] == 1 && bytes[1] == 0 && bytes[2] == 0xFF && bytes[3] == 0xFF;
  if (dialog.extended) {
    reader.skip(4 + 4);  // version and signature, help id
    dialog.exStyle = reader.dword();
    dialog.style = reader.dword();
  } else {
    dialog.style = reader.dword();
    dialog.exStyle = reader.dword();
  }
  const uint16_t count = reader.word();
  readPlace(reader, dialog.x, dialog.y, dialog.cx, dialog.cy);
  dialog.menu = reader.nameOrOrdinal();
  dialog.windowClass = reader.nameOrOrdinal();
  dialog.caption = reader.text();
  if (dialog.style & kSetFont) {
    dialog.pointSize = reader.word();
    if (dialog.extended) reader.skip(2 + 1 + 1);  // weight, italic, character set
    dialog.typeface = reader.text();
  }
  for (uint16_t i = 0; i < count && reader.ok(); ++i) {
    DialogItem item;
    reader.alignToDword();
    if (dialog.extended) {
      reader.skip(4);  // help id
      item.exStyle = reader.dword();
      item.style = reader.dword();
      readPlace(reader, item.x, item.y, item.cx, item.cy);
      item.id = reader.dword();
    } else {
      item.style = reader.dword();
      item.exStyle = reader.dword();
      readPlace(reader, item.x, item.y, item.cx, item.cy);
      item.id = reader.word();
    }
    item.windowClass = reader.nameOrOrdinal();
    item.text = reader.nameOrOrdinal();
    item.creationDataSize = reader.word();
    reader.skip(item.creationDataSize);
    if (reader.ok()) dialog.items.push_back(item);
  }
  return reader.ok();
}

std::u16string className(const NameOrOrdinal& windowClass) {
  static const char16_t* const kSystemClasses[] = {u"Button",  u"Edit",      u"Static",
                                                   u"ListBox", u"ScrollBar", u"ComboBox"};
  if (!windowClass.isOrdinal) return windowClass.name;
  if (windowClass.ordinal >= 0x80 && windowClass.ordinal <= 0x85) return kSystemClasses[windowClass.ordinal - 0x80];
  return {};
}

}  // namespace player
