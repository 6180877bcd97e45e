// Windows side of the platform seam: the global heap, the tick count, the registry, GDI and the
// modal dialogs.
#include <windows.h>

#include "base/platform.h"
#include "platform/win32/dialog_win32.h"

namespace mb {

void* platformAllocateZeroed(uint32_t bytes) { return GlobalAlloc(GPTR, bytes); }

void platformFree(void* block) { GlobalFree(static_cast<HGLOBAL>(block)); }

uint32_t platformTickCount() { return GetTickCount(); }

namespace {

RegistryRead registryRead(const char* keyPath, const char* valueName, void* buffer, uint32_t capacity, uint32_t* type,
                          uint32_t* size) {
  HKEY key = nullptr;
  const LONG opened = RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key);
  if (opened == ERROR_FILE_NOT_FOUND || opened == ERROR_PATH_NOT_FOUND) return RegistryRead::Absent;
  if (opened != ERROR_SUCCESS || !key) return RegistryRead::Failed;
  DWORD valueType = 0;
  DWORD valueSize = capacity;
  const LONG result = RegQueryValueExA(key, valueName, nullptr, &valueType, static_cast<BYTE*>(buffer), &valueSize);
  RegCloseKey(key);
  *type = valueType;
  *size = valueSize;
  switch (result) {
    case ERROR_SUCCESS:
      return RegistryRead::Read;
    case ERROR_MORE_DATA:
      return RegistryRead::TooLarge;
    case ERROR_FILE_NOT_FOUND:
      return RegistryRead::Absent;
    default:
      return RegistryRead::Failed;
  }
}

bool registryWrite(const char* keyPath, const char* valueName, uint32_t type, const void* data, uint32_t size) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS || !key) {
    key = nullptr;
    DWORD disposition = 0;
    char noClass[] = "";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, noClass, 0, KEY_ALL_ACCESS, nullptr, &key, &disposition) !=
            ERROR_SUCCESS ||
        !key) {
      return false;
    }
  }
  const LONG result = RegSetValueExA(key, valueName, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return result == ERROR_SUCCESS;
}

DrawContext createMemoryContext(WindowHandle window) {
  HWND hwnd = static_cast<HWND>(window);
  HDC windowDC = GetDC(hwnd);
  HDC memory = CreateCompatibleDC(windowDC);
  ReleaseDC(hwnd, windowDC);
  return memory;
}

void deleteMemoryContext(DrawContext context) { DeleteDC(static_cast<HDC>(context)); }

BitmapHandle createBitmap(DrawContext context, int32_t width, int32_t height, uint8_t** pixels,
                          BitmapHandle* previous) {
  BITMAPINFO info;
  ZeroMemory(&info, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // positive: bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(static_cast<HDC>(context), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    return nullptr;
  }
  *previous = SelectObject(static_cast<HDC>(context), bitmap);
  *pixels = static_cast<uint8_t*>(bits);
  return bitmap;
}

void deleteBitmap(DrawContext context, BitmapHandle bitmap, BitmapHandle previous) {
  if (previous) SelectObject(static_cast<HDC>(context), static_cast<HGDIOBJ>(previous));
  DeleteObject(static_cast<HGDIOBJ>(bitmap));
}

void present(WindowHandle window, DrawContext source, int32_t x, int32_t y, int32_t width, int32_t height) {
  // Without a window there is nowhere to copy to: GetWindowDC(NULL) would be the whole screen's.
  HWND hwnd = static_cast<HWND>(window);
  if (!hwnd) return;
  HDC windowDC = GetWindowDC(hwnd);
  POINT client = {0, 0};
  ClientToScreen(hwnd, &client);
  RECT frame = {0, 0, 0, 0};
  GetWindowRect(hwnd, &frame);
  BitBlt(windowDC, client.x - frame.left + x, client.y - frame.top + y, width, height, static_cast<HDC>(source), 0, 0,
         SRCCOPY);
  ReleaseDC(hwnd, windowDC);
}

DrawContext acquireWindowContext(WindowHandle window) {
  HDC dc = GetDC(static_cast<HWND>(window));
  if (dc) SetBkMode(dc, TRANSPARENT);
  return dc;
}

void releaseWindowContext(WindowHandle window, DrawContext context) {
  ReleaseDC(static_cast<HWND>(window), static_cast<HDC>(context));
}

void drawText(DrawContext context, int32_t x, int32_t y, uint32_t colour, const char* text, int32_t length) {
  SetTextColor(static_cast<HDC>(context), colour);
  TextOutA(static_cast<HDC>(context), x, y, text, length);
}

const PlatformServices kWin32 = {
    platformTickCount,    registryRead,         registryWrite, createMemoryContext,
    deleteMemoryContext,  createBitmap,         deleteBitmap,  present,
    acquireWindowContext, releaseWindowContext, drawText,      runModalDialog,
};

}  // namespace

const PlatformServices& nativePlatformServices() { return kWin32; }

}  // namespace mb
