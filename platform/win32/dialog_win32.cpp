#include "platform/win32/dialog_win32.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace mb {

namespace {

HWND item(DialogHandle dialog, int32_t control) { return GetDlgItem(static_cast<HWND>(dialog), control); }

LRESULT send(DialogHandle dialog, int32_t control, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(item(dialog, control), message, wParam, lParam);
}

void setText(DialogHandle dialog, int32_t control, const char* text) { SetWindowTextA(item(dialog, control), text); }

int32_t indexOrNone(LRESULT result) { return result < 0 ? -1 : static_cast<int32_t>(result); }

int32_t addItem(DialogHandle dialog, int32_t control, const char* text) {
  return indexOrNone(send(dialog, control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
}

int32_t insertItem(DialogHandle dialog, int32_t control, int32_t index, const char* text) {
  return indexOrNone(
      send(dialog, control, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)));
}

// From -1: the whole list, from its first item.
int32_t findItem(DialogHandle dialog, int32_t control, const char* text) {
  return indexOrNone(
      send(dialog, control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

void selectItem(DialogHandle dialog, int32_t control, int32_t index) {
  send(dialog, control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int32_t selectedItem(DialogHandle dialog, int32_t control) {
  return indexOrNone(send(dialog, control, CB_GETCURSEL, 0, 0));
}

// The list writes the whole text with no bound, so it goes into a buffer of its own length first.
bool itemText(DialogHandle dialog, int32_t control, int32_t index, char* buffer, int32_t size) {
  if (size < 1) return false;
  const LRESULT length = send(dialog, control, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return false;
  std::string text(static_cast<size_t>(length) + 1, '\0');
  if (send(dialog, control, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data())) < 0) {
    return false;
  }
  const size_t copied = std::min(static_cast<size_t>(length), static_cast<size_t>(size - 1));
  text.copy(buffer, copied);
  buffer[copied] = '\0';
  return true;
}

void setChecked(DialogHandle dialog, int32_t control, bool checked) {
  send(dialog, control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool isChecked(DialogHandle dialog, int32_t control) { return send(dialog, control, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void end(DialogHandle dialog, int32_t result) { EndDialog(static_cast<HWND>(dialog), result); }

const DialogControls kControls = {setText,      addItem,  insertItem, findItem,  selectItem,
                                  selectedItem, itemText, setChecked, isChecked, end};

// A picture control of the template (a static control with SS_BITMAP and a bitmap resource) loads
// its bitmap itself and owns it. Windows deletes that bitmap with the control, but only as long as
// no STM_SETIMAGE has reached the control; under wine it outlives the dialog, so every opening
// leaked the banner. STM_SETIMAGE with no image takes it back: the control then holds and deletes
// nothing, and the previous image it returns is the caller's, deleted here. Once, on both.
BOOL CALLBACK releasePicture(HWND control, LPARAM) {
  char className[16] = {};
  GetClassNameA(control, className, sizeof className);
  const LONG style = GetWindowLongA(control, GWL_STYLE);
  if (lstrcmpiA(className, "Static") != 0 || (style & SS_TYPEMASK) != SS_BITMAP) return TRUE;
  const auto image = reinterpret_cast<HBITMAP>(SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, 0));
  if (image) DeleteObject(image);
  return TRUE;
}

}  // namespace

// The dialog procedure: the handler comes with WM_INITDIALOG and is kept in the dialog's user word.
INT_PTR CALLBACK optionsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    SetWindowLongPtrA(dialog, DWLP_USER, lParam);
    const auto* handler = reinterpret_cast<const DialogHandler*>(lParam);
    if (handler) handler->opened(kControls, dialog);
    return TRUE;
  }
  if (message == WM_DESTROY) {  // sent while the controls still exist
    EnumChildWindows(dialog, releasePicture, 0);
    return FALSE;
  }
  const auto* handler = reinterpret_cast<const DialogHandler*>(GetWindowLongPtrA(dialog, DWLP_USER));
  if (!handler) return FALSE;
  switch (message) {
    case WM_COMMAND:
      return handler->command(kControls, dialog, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_CLOSE:
      handler->closing(kControls, dialog, LOWORD(wParam));
      return FALSE;
    default:
      return FALSE;
  }
}

int32_t runModalDialog(void* module, int32_t resource, WindowHandle owner, const DialogHandler* handler) {
  if (!handler) return -1;
  const INT_PTR result =
      DialogBoxParamA(static_cast<HINSTANCE>(module), MAKEINTRESOURCEA(resource), static_cast<HWND>(owner),
                      optionsDialogProc, reinterpret_cast<LPARAM>(handler));
  return static_cast<int32_t>(result);
}

}  // namespace mb
