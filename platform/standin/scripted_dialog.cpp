#include "platform/standin/scripted_dialog.h"

#include <algorithm>
#include <cstring>

namespace mb {

namespace {

ScriptedDialog* gInstalled = nullptr;

bool isShiftJisLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

// The text with its single-byte letters in lower case; the trail bytes of double-byte characters
// stay as they are.
std::string folded(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    const auto byte = static_cast<uint8_t>(out[i]);
    if (isShiftJisLeadByte(byte)) {
      ++i;
    } else if (byte >= 'A' && byte <= 'Z') {
      out[i] = static_cast<char>(byte - 'A' + 'a');
    }
  }
  return out;
}

const char* kindName(ScriptedControlKind kind) {
  switch (kind) {
    case ScriptedControlKind::Text:
      return "text";
    case ScriptedControlKind::List:
    case ScriptedControlKind::SortedList:
      return "list";
    case ScriptedControlKind::CheckBox:
      return "check box";
    case ScriptedControlKind::Button:
      return "button";
    case ScriptedControlKind::Picture:
      return "picture";
  }
  return "?";
}

constexpr std::initializer_list<ScriptedControlKind> kLists = {ScriptedControlKind::List,
                                                               ScriptedControlKind::SortedList};

}  // namespace

// The controls the handler gets: each call goes to the dialog it names.
struct ScriptedDialogControls {
  static ScriptedDialog& of(DialogHandle dialog) { return *static_cast<ScriptedDialog*>(dialog); }

  static void setText(DialogHandle dialog, int32_t id, const char* text) {
    auto* c = of(dialog).find(
        id, {ScriptedControlKind::Text, ScriptedControlKind::CheckBox, ScriptedControlKind::Button}, "setText");
    if (c) c->text = text ? text : "";
  }
  static int32_t addItem(DialogHandle dialog, int32_t id, const char* text) {
    auto* c = of(dialog).find(id, kLists, "addItem");
    if (!c || !text) return -1;
    size_t at = c->items.size();
    if (c->entry.kind == ScriptedControlKind::SortedList) {
      const std::string key = folded(text);
      at = 0;
      while (at < c->items.size() && folded(c->items[at]) <= key) ++at;
    }
    c->items.insert(c->items.begin() + static_cast<std::ptrdiff_t>(at), text);
    if (c->selection >= static_cast<int32_t>(at)) ++c->selection;
    return static_cast<int32_t>(at);
  }
  static int32_t insertItem(DialogHandle dialog, int32_t id, int32_t index, const char* text) {
    auto* c = of(dialog).find(id, kLists, "insertItem");
    if (!c || !text) return -1;
    if (index == -1) index = static_cast<int32_t>(c->items.size());
    if (index < 0 || index > static_cast<int32_t>(c->items.size())) {
      of(dialog).error("insertItem past the end of list " + std::to_string(id));
      return -1;
    }
    c->items.insert(c->items.begin() + index, text);
    if (c->selection >= index) ++c->selection;
    return index;
  }
  static int32_t findItem(DialogHandle dialog, int32_t id, const char* text) {
    auto* c = of(dialog).find(id, kLists, "findItem");
    if (!c || !text) return -1;
    const std::string key = folded(text);
    for (size_t i = 0; i < c->items.size(); ++i) {
      if (folded(c->items[i]) == key) return static_cast<int32_t>(i);
    }
    return -1;
  }
  static void selectItem(DialogHandle dialog, int32_t id, int32_t index) {
    auto* c = of(dialog).find(id, kLists, "selectItem");
    if (!c) return;
    // Like the system's list: an index outside the list selects nothing.
    c->selection = index >= 0 && index < static_cast<int32_t>(c->items.size()) ? index : -1;
  }
  static int32_t selectedItem(DialogHandle dialog, int32_t id) {
    auto* c = of(dialog).find(id, kLists, "selectedItem");
    return c ? c->selection : -1;
  }
  static bool itemText(DialogHandle dialog, int32_t id, int32_t index, char* buffer, int32_t size) {
    auto* c = of(dialog).find(id, kLists, "itemText");
    if (!c || index < 0 || index >= static_cast<int32_t>(c->items.size()) || size < 1) return false;
    const std::string& text = c->items[static_cast<size_t>(index)];
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return true;
  }
  static void setChecked(DialogHandle dialog, int32_t id, bool checked) {
    auto* c = of(dialog).find(id, {ScriptedControlKind::CheckBox}, "setChecked");
    if (c) c->checked = checked;
  }
  static bool isChecked(DialogHandle dialog, int32_t id) {
    auto* c = of(dialog).find(id, {ScriptedControlKind::CheckBox}, "isChecked");
    return c && c->checked;
  }
  static void end(DialogHandle dialog, int32_t result) {
    ScriptedDialog& d = of(dialog);
    if (!d.open_) return;  // ended already: the first result stands
    d.open_ = false;
    d.result_ = result;
  }
};

namespace {

const DialogControls kControls = {
    ScriptedDialogControls::setText,  ScriptedDialogControls::addItem,    ScriptedDialogControls::insertItem,
    ScriptedDialogControls::findItem, ScriptedDialogControls::selectItem, ScriptedDialogControls::selectedItem,
    ScriptedDialogControls::itemText, ScriptedDialogControls::setChecked, ScriptedDialogControls::isChecked,
    ScriptedDialogControls::end,
};

}  // namespace

ScriptedDialog::ScriptedDialog(std::vector<ScriptedControlEntry> layout) : layout_(std::move(layout)) {
  gInstalled = this;
}

ScriptedDialog::~ScriptedDialog() {
  if (gInstalled == this) gInstalled = nullptr;
}

void ScriptedDialog::error(const std::string& what) { errors_.push_back(what); }

ScriptedDialog::Control* ScriptedDialog::find(int32_t id, std::initializer_list<ScriptedControlKind> kinds,
                                              const char* what) {
  for (Control& c : controls_) {
    if (c.entry.id != id) continue;
    for (ScriptedControlKind kind : kinds) {
      if (c.entry.kind == kind) return &c;
    }
    error(std::string(what) + " on " + kindName(c.entry.kind) + " " + std::to_string(id));
    return nullptr;
  }
  error(std::string(what) + " on control " + std::to_string(id) + ", which the dialog lacks");
  return nullptr;
}

const ScriptedDialog::Control* ScriptedDialog::find(int32_t id) const {
  for (const Control& c : controls_) {
    if (c.entry.id == id) return &c;
  }
  return nullptr;
}

int32_t ScriptedDialog::run(void*, int32_t resource, WindowHandle, const DialogHandler* handler) {
  if (open_) {
    error("a dialog opened while one is open");
    return -1;
  }
  if (!handler) return -1;
  ++runs_;
  resource_ = resource;
  handler_ = handler;
  controls_.clear();
  for (const ScriptedControlEntry& entry : layout_) {
    controls_.emplace_back();
    controls_.back().entry = entry;
  }
  open_ = true;
  result_ = 0;
  handler->opened(kControls, this);
  if (script) script(*this);
  if (open_) {
    error("the script left the dialog open");
    open_ = false;
    result_ = -1;
  }
  return result_;
}

void ScriptedDialog::command(int32_t control, int32_t notification) {
  if (handler_) handler_->command(kControls, this, control, notification);
}

void ScriptedDialog::choose(int32_t list, int32_t index) {
  Control* c = find(list, kLists, "choose");
  if (!c) return;
  if (index < -1 || index >= static_cast<int32_t>(c->items.size())) {
    error("choose item " + std::to_string(index) + " of list " + std::to_string(list));
    return;
  }
  c->selection = index;
  command(list, kListSelectionChanged);
}

bool ScriptedDialog::chooseText(int32_t list, const std::string& text) {
  const Control* c = find(list);
  if (!c) return false;
  for (size_t i = 0; i < c->items.size(); ++i) {
    if (c->items[i] == text) {
      choose(list, static_cast<int32_t>(i));
      return true;
    }
  }
  return false;
}

void ScriptedDialog::click(int32_t control) {
  Control* c = find(control, {ScriptedControlKind::CheckBox, ScriptedControlKind::Button}, "click");
  if (!c) return;
  if (c->entry.kind == ScriptedControlKind::CheckBox) c->checked = !c->checked;
  command(control, 0);  // clicked
}

void ScriptedDialog::close(int32_t code) {
  if (handler_) handler_->closing(kControls, this, code);
}

std::vector<std::string> ScriptedDialog::items(int32_t list) const {
  const Control* c = find(list);
  return c ? c->items : std::vector<std::string>{};
}

int32_t ScriptedDialog::selection(int32_t list) const {
  const Control* c = find(list);
  return c ? c->selection : -1;
}

bool ScriptedDialog::checked(int32_t box) const {
  const Control* c = find(box);
  return c && c->checked;
}

std::string ScriptedDialog::text(int32_t control) const {
  const Control* c = find(control);
  return c ? c->text : std::string{};
}

int32_t runScriptedDialog(void* module, int32_t resource, WindowHandle owner, const DialogHandler* handler) {
  return gInstalled ? gInstalled->run(module, resource, owner, handler) : -1;
}

}  // namespace mb
