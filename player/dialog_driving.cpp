#include "player/dialog_driving.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "player/report.h"

namespace player {

namespace msg = mb::msg;

namespace {

const char* const kDialogTitle = "Mirabelune Visual Options";

// Steps the player takes in the open dialog, one per tick of a timer on its own thread: the modal
// dialog's message loop dispatches the timer while the options request runs.
struct DialogScript {
  std::vector<DialogStep> steps;
  size_t next = 0;
  int ticksWithoutDialog = 0;
  int ticksAfterSteps = 0;
  bool sawDialog = false;
};
DialogScript* gDialogScript = nullptr;

HWND findOptionsDialog() {
  HWND dialog = FindWindowA("#32770", kDialogTitle);
  DWORD process = 0;
  return dialog && GetWindowThreadProcessId(dialog, &process) == GetCurrentThreadId() ? dialog : nullptr;
}

void CALLBACK driveDialog(HWND, UINT, UINT_PTR, DWORD) {
  DialogScript& script = *gDialogScript;
  HWND dialog = findOptionsDialog();
  if (!dialog) {
    if (!script.sawDialog && ++script.ticksWithoutDialog == 250) fail("the options dialog did not appear");
    return;
  }
  script.sawDialog = true;
  if (script.next < script.steps.size()) {
    script.steps[script.next++](dialog);
  } else if (++script.ticksAfterSteps == 25) {
    fail("the options dialog stayed open after the player's last step");
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(mb::kCancelButton, BN_CLICKED), 0);
  }
}

int CALLBACK addTrueTypeFace(const LOGFONTA* logfont, const TEXTMETRICA*, DWORD type, LPARAM faces) {
  if ((type & TRUETYPE_FONTTYPE) && logfont->lfFaceName[0] != '@') {
    reinterpret_cast<std::vector<std::string>*>(faces)->push_back(logfont->lfFaceName);
  }
  return 1;
}

std::wstring wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(length > 0 ? static_cast<size_t>(length) : 1, L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, out.data(), length);
  out.resize(out.size() - 1);
  return out;
}

// How a sorted list orders its texts: a case-insensitive word sort in the list's locale (the
// user's locale unless the list was given another), as lstrcmpi compares in the thread's.
int compareInList(LCID locale, const std::string& a, const std::string& b) {
  return CompareStringW(locale, NORM_IGNORECASE, wide(a).c_str(), -1, wide(b).c_str(), -1);
}

// The TrueType faces installed, not the vertical ones, each once, in the order a sorted list in
// `locale` shows them.
std::vector<std::string> installedTrueTypeFaces(LCID locale) {
  std::vector<std::string> faces;
  HDC dc = CreateCompatibleDC(nullptr);
  EnumFontsA(dc, nullptr, addTrueTypeFace, reinterpret_cast<LPARAM>(&faces));
  DeleteDC(dc);
  std::stable_sort(faces.begin(), faces.end(), [locale](const std::string& a, const std::string& b) {
    return compareInList(locale, a, b) == CSTR_LESS_THAN;
  });
  const auto same = [locale](const std::string& a, const std::string& b) {
    return compareInList(locale, a, b) == CSTR_EQUAL;
  };
  faces.erase(std::unique(faces.begin(), faces.end(), same), faces.end());
  return faces;
}

}  // namespace

int32_t configure(Session& session, std::vector<DialogStep> steps) {
  DialogScript script;
  script.steps = std::move(steps);
  gDialogScript = &script;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, driveDialog);
  const int32_t answer = session.send(msg::kConfigure, nullptr);
  KillTimer(nullptr, timer);
  gDialogScript = nullptr;
  if (!script.sawDialog) fail("'cnfg' showed no options dialog");
  if (script.next < script.steps.size()) fail("the options dialog closed before the player's last step");
  return answer;
}

std::vector<std::string> listItems(HWND dialog, int list) {
  std::vector<std::string> items;
  HWND combo = GetDlgItem(dialog, list);
  const LRESULT count = SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const LRESULT length = SendMessageA(combo, CB_GETLBTEXTLEN, i, 0);
    std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0) SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length > 0 ? static_cast<size_t>(length) : 0);
    items.push_back(text);
  }
  return items;
}

int selectedItem(HWND dialog, int list) {
  return static_cast<int>(SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0));
}

void chooseItem(HWND dialog, int list, int index) {
  HWND combo = GetDlgItem(dialog, list);
  SendMessageA(combo, CB_SETCURSEL, index, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void clickControl(HWND dialog, int control) { SendDlgItemMessageA(dialog, control, BM_CLICK, 0, 0); }

bool isChecked(HWND dialog, int box) { return IsDlgButtonChecked(dialog, box) == BST_CHECKED; }

void checkOpenDialog(HWND dialog, const StoredValue& stored, int edition, const std::string& editionWord) {
  char line[256] = {};
  GetDlgItemTextA(dialog, mb::kVersionLine, line, sizeof line);
  std::printf("options dialog: version line \"%s\"\n", line);
  if (std::string(line) != "- " + editionWord + " -  version 3.0  ") fail("the dialog's version line");

  // The faces as the open list shows them, against the installed ones sorted as the list sorts.
  const std::vector<std::string> faces = listItems(dialog, mb::kFontList);
  const auto locale = static_cast<LCID>(SendDlgItemMessageA(dialog, mb::kFontList, CB_GETLOCALE, 0, 0));
  std::printf("options dialog: %u faces (list locale %lu):", static_cast<unsigned>(faces.size()),
              static_cast<unsigned long>(locale));
  for (const std::string& face : faces) std::printf(" \"%s\"", printable(face).c_str());
  std::printf("\n");
  const std::vector<std::string> installed = installedTrueTypeFaces(locale);
  if (faces != installed) {
    std::string wanted;
    for (const std::string& face : installed) wanted += " \"" + printable(face) + "\"";
    fail("the font list does not show the installed TrueType faces, each once, in sorted order:" + wanted);
  }
  const std::string face = slotFace(stored, edition);
  const int selected = selectedItem(dialog, mb::kFontList);
  const bool listedFace = std::find(faces.begin(), faces.end(), face) != faces.end();
  if (listedFace ? selected < 0 || faces[static_cast<size_t>(selected)] != face : selected != CB_ERR) {
    fail("the font list does not show the stored face \"" + printable(face) + "\" by its whole name");
  }

  const std::vector<std::string> texts(mb::kPolicyTexts, mb::kPolicyTexts + mb::kPolicyTextCount);
  for (int list = mb::kInfoStylePolicyList; list <= mb::kViewpointPolicyList; ++list) {
    if (listItems(dialog, list) != texts) {
      fail("policy list " + std::to_string(list) + " does not hold the ten Shift-JIS texts");
    }
  }
  if (selectedItem(dialog, mb::kBackgroundPolicyList) !=
      slotField(stored, edition, &mb::EditionSettings::backgroundPolicy)) {
    fail("the background policy shown is not the stored one");
  }
  if (isChecked(dialog, mb::kShowLogoBox) != (slotField(stored, edition, &mb::EditionSettings::showLogoAtStart) != 0)) {
    fail("the show-logo box is not as stored");
  }
}

std::string pickFace(HWND dialog, const std::string& preferred, const std::string& other) {
  const std::vector<std::string> faces = listItems(dialog, mb::kFontList);
  if (std::find(faces.begin(), faces.end(), preferred) != faces.end()) return preferred;
  std::string best;
  for (const std::string& face : faces) {
    if (face != other && face.size() > best.size()) best = face;
  }
  return best;
}

void chooseFace(HWND dialog, const std::string& face) {
  const auto index = SendDlgItemMessageA(dialog, mb::kFontList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(face.c_str()));
  if (index < 0) {
    fail("no face \"" + printable(face) + "\" to choose");
    return;
  }
  chooseItem(dialog, mb::kFontList, static_cast<int>(index));
}

StoredValue withDialogChanges(StoredValue value, int edition, const std::string& face, int32_t backgroundPolicy) {
  mb::EditionSettings slot;
  std::memcpy(&slot, &value.bytes[slotOffset(edition)], sizeof slot);
  std::memset(slot.faceName, 0, sizeof slot.faceName);
  std::memcpy(slot.faceName, face.data(), std::min(face.size(), sizeof slot.faceName - 1));
  slot.backgroundPolicy = backgroundPolicy;
  std::memcpy(&value.bytes[slotOffset(edition)], &slot, sizeof slot);
  return value;
}

}  // namespace player
