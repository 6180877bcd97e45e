#include "host/options_dialog.h"

#include "base/text.h"
#include "engine/preferences.h"
#include "host/frame_buffer.h"

namespace mb {

namespace {

const DialogAccessors kEngineAccessors = {
    getSongFontName,
    setSongFontName,
    {getInfoStylePolicy, getEffectPolicy, getColourPolicy, getBackgroundPolicy, getViewpointPolicy, getAlwaysShowInfo,
     getShowLogoAtStart},
    {setInfoStylePolicy, setEffectPolicy, setColourPolicy, setBackgroundPolicy, setViewpointPolicy, setAlwaysShowInfo,
     setShowLogoAtStart},
    markPreferences,
    returnToMark,
};
const DialogAccessors* gAccessors = nullptr;

const DialogAccessors& accessors() { return gAccessors ? *gAccessors : kEngineAccessors; }

constexpr int32_t kTextSize = 256;
constexpr int32_t kPolicyValues = 5;  // values 0..4 are policies, shown in lists; 5 and 6 in check boxes

// The process-wide state of the dialog: the context it works on (null once that is gone), the
// values in force when it opened with the slot's bytes and change marks then, and the open dialog
// itself.
EngineContext* gContext = nullptr;
DialogSnapshot gSnapshot = {};
PreferenceMark gOpening = {};
const DialogControls* gControls = nullptr;
DialogHandle gDialog = nullptr;

struct FontListTarget {
  const DialogControls* controls;
  DialogHandle dialog;
};

// Font enumeration: TrueType faces whose names do not begin with the at sign (the vertical
// faces), each once, although the system enumerates a face for each of its character sets and
// styles.
void addTrueTypeFace(const char* face, uint32_t fontType, void* list) {
  const auto* target = static_cast<const FontListTarget*>(list);
  if (!(fontType & kTrueTypeFontType) || !face || face[0] == '\0' || face[0] == '@') return;
  if (target->controls->findItem(target->dialog, kFontList, face) >= 0) return;
  target->controls->addItem(target->dialog, kFontList, face);
}

int32_t valueIndexOf(int32_t control) {
  for (int32_t i = 0; i < kDialogValueCount; ++i) {
    if (kDialogValueControls[i] == control) return i;
  }
  return -1;
}

void opened(const DialogControls& controls, DialogHandle dialog) {
  gControls = &controls;
  gDialog = dialog;
  if (!gContext) return;
  const DialogAccessors& a = accessors();
  if (a.mark) gOpening = a.mark(gContext);
  textCopy(gSnapshot.faceName, kTextSize, a.getSongFontName(gContext));
  for (int32_t i = 0; i < kDialogValueCount; ++i) gSnapshot.values[i] = a.get[i](gContext);

  char version[kTextSize] = {};
  textCopy(version, kTextSize, "- ");
  textAppend(version, kTextSize, editionName());
  textAppend(version, kTextSize, " -  version 3.0  ");
  controls.setText(dialog, kVersionLine, version);

  FontListTarget target{&controls, dialog};
  const DrawContext dc = fontDC();
  if (dc && fontServices().enumerateFaces) fontServices().enumerateFaces(dc, addTrueTypeFace, &target);
  // The stored face by its whole name: a prefix search would show a longer face that begins with it.
  controls.selectItem(dialog, kFontList, controls.findItem(dialog, kFontList, gSnapshot.faceName));

  for (int32_t i = 0; i < kPolicyTextCount; ++i) {
    for (int32_t k = 0; k < kPolicyValues; ++k)
      controls.insertItem(dialog, kDialogValueControls[k], i, kPolicyTexts[i]);
  }
  for (int32_t k = 0; k < kPolicyValues; ++k) controls.selectItem(dialog, kDialogValueControls[k], gSnapshot.values[k]);
  for (int32_t k = kPolicyValues; k < kDialogValueCount; ++k) {
    controls.setChecked(dialog, kDialogValueControls[k], gSnapshot.values[k] != 0);
  }
}

void restoreSnapshot() {
  if (!gContext) return;
  const DialogAccessors& a = accessors();
  a.setSongFontName(gContext, gSnapshot.faceName);
  for (int32_t i = 0; i < kDialogValueCount; ++i) a.set[i](gContext, gSnapshot.values[i]);
  if (a.returnToMark) a.returnToMark(gContext, gOpening);
}

bool command(const DialogControls& controls, DialogHandle dialog, int32_t control, int32_t notification) {
  if (control == kOkButton) {
    controls.end(dialog, kOkButton);
    return true;
  }
  if (control == kCancelButton) {
    restoreSnapshot();
    controls.end(dialog, kCancelButton);
    return true;
  }
  if (!gContext) return false;  // the engine went away while the dialog was open
  const DialogAccessors& a = accessors();
  if (control == kFontList) {
    if (notification != kListSelectionChanged) return false;
    char face[kTextSize] = {};
    const int32_t selected = controls.selectedItem(dialog, kFontList);
    if (selected >= 0 && controls.itemText(dialog, kFontList, selected, face, kTextSize)) {
      a.setSongFontName(gContext, face);
    }
    return false;
  }
  const int32_t k = valueIndexOf(control);
  if (k < 0) return false;
  if (k < kPolicyValues) {
    if (notification != kListSelectionChanged) return false;
    // Only a policy the list shows; no selection stores nothing.
    const int32_t selected = controls.selectedItem(dialog, control);
    if (selected >= 0 && selected < kPolicyTextCount) a.set[k](gContext, selected);
    return false;
  }
  a.set[k](gContext, controls.isChecked(dialog, control) ? 1 : 0);
  return false;
}

// Closing keeps the changes made so far.
void closing(const DialogControls& controls, DialogHandle dialog, int32_t code) { controls.end(dialog, code); }

const DialogHandler kHandler = {opened, command, closing};

}  // namespace

void setDialogAccessors(const DialogAccessors* accessors) { gAccessors = accessors; }

int32_t runOptionsDialog(void* module, WindowHandle owner, EngineContext* context) {
  if (!platform().modalDialog) return -1;
  gContext = context;
  const int32_t result = platform().modalDialog(module, kOptionsDialogResource, owner, &kHandler);
  gContext = nullptr;
  gControls = nullptr;
  gDialog = nullptr;
  return result;
}

void endOptionsDialog(EngineContext* context) {
  if (!context || context != gContext) return;
  gContext = nullptr;
  if (gControls) gControls->end(gDialog, 0);
}

}  // namespace mb
