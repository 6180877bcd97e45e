// The Linux stand-in's modal dialog, for the native tests: a model of a dialog template's controls
// (texts, drop-down lists, check boxes, buttons) in which a script plays the user's part while
// the dialog is open, and which the test reads afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/platform.h"

namespace mb {

// A SortedList places each added item by its bytes with ASCII letters folded; a real sorted list
// follows the locale (full-width letters beside their ASCII twins, for one), so this order is no
// promise to depend on.
enum class ScriptedControlKind { Text, List, SortedList, CheckBox, Button, Picture };

struct ScriptedControlEntry {
  int32_t id;
  ScriptedControlKind kind;
};

// Installed for its lifetime as the dialog that the stand-in platform's modalDialog runs; without
// one installed, modalDialog fails (-1).
class ScriptedDialog {
 public:
  explicit ScriptedDialog(std::vector<ScriptedControlEntry> layout);
  ~ScriptedDialog();
  ScriptedDialog(const ScriptedDialog&) = delete;
  ScriptedDialog& operator=(const ScriptedDialog&) = delete;

  // The user's part, run once the handler has filled the opened dialog. A dialog the script
  // leaves open ends with -1 and an error.
  std::function<void(ScriptedDialog&)> script;

  // What the user does: picks item index of a list (-1: none; the selection changes, then the list
  // notifies), or the item of that whole text (false when none has it); clicks a check box (which
  // toggles, then notifies) or a button; closes the window. command sends a control's command as
  // any program could. Everything reaches the handler, also after the dialog was ended (as the
  // messages still queued then do).
  void choose(int32_t list, int32_t index);
  bool chooseText(int32_t list, const std::string& text);
  void click(int32_t control);
  void close(int32_t code = 0);
  void command(int32_t control, int32_t notification);

  // What the dialog shows (after the run, as it was when it ended).
  std::vector<std::string> items(int32_t list) const;
  int32_t selection(int32_t list) const;
  bool checked(int32_t box) const;
  std::string text(int32_t control) const;
  bool isOpen() const { return open_; }
  int32_t result() const { return result_; }
  int32_t resource() const { return resource_; }
  int32_t runs() const { return runs_; }
  // Misuse: a control the layout lacks or of another kind, an item index outside its list, a
  // dialog opened while one is open or left open by the script.
  const std::vector<std::string>& errors() const { return errors_; }

  // The stand-in platform's modalDialog.
  int32_t run(void* module, int32_t resource, WindowHandle owner, const DialogHandler* handler);

 private:
  struct Control {
    ScriptedControlEntry entry;
    std::string text;
    std::vector<std::string> items;
    int32_t selection = -1;
    bool checked = false;
  };
  friend struct ScriptedDialogControls;

  Control* find(int32_t id, std::initializer_list<ScriptedControlKind> kinds, const char* what);
  const Control* find(int32_t id) const;
  void error(const std::string& what);

  std::vector<ScriptedControlEntry> layout_;
  std::vector<Control> controls_;
  const DialogHandler* handler_ = nullptr;
  bool open_ = false;
  int32_t result_ = 0;
  int32_t resource_ = 0;
  int32_t runs_ = 0;
  std::vector<std::string> errors_;
};

int32_t runScriptedDialog(void* module, int32_t resource, WindowHandle owner, const DialogHandler* handler);

}  // namespace mb
