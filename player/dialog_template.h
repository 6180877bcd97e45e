// A dialog template as a resource holds it (DLGTEMPLATE or DLGTEMPLATEEX), read field by field
// from its bytes without reading past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace player {

// A name or a 16-bit ordinal, as a template gives a menu, a window class or a control's text.
struct NameOrOrdinal {
  bool isOrdinal = false;
  uint16_t ordinal = 0;
  std::u16string name;  // empty when neither is given
};

struct DialogItem {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  NameOrOrdinal windowClass;  // the system's classes as ordinals 0x80 to 0x85, or by name
  NameOrOrdinal text;
  uint16_t creationDataSize = 0;
};

struct DialogTemplate {
  bool extended = false;  // DLGTEMPLATEEX
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  NameOrOrdinal menu;
  NameOrOrdinal windowClass;
  std::u16string caption;
  uint16_t pointSize = 0;  // with DS_SETFONT only
  std::u16string typeface;
  std::vector<DialogItem> items;  // in template order, which is the tab order
};

// False when the bytes end before the template does; `dialog` then holds what was read.
bool parseDialogTemplate(const uint8_t* bytes, size_t size, DialogTemplate& dialog);

// The name of a system class given by its ordinal ("Button", "Edit", "Static", "ListBox",
// "ScrollBar", "ComboBox"; empty for another ordinal), or the class's own name.
std::u16string className(const NameOrOrdinal& windowClass);

}  // namespace player
