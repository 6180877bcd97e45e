#include "player/capture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace player {

namespace {

// width x height pixels of a device context from its origin.
Picture captureFrom(HDC source, int width, int height) {
  Picture picture;
  HDC memory = CreateCompatibleDC(source);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap =
      width > 0 && height > 0 ? CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (bitmap && bits) {
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const int stride = (width * 3 + 3) & ~3;
    picture.width = width;
    picture.height = height;
    picture.bgr.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
      std::memcpy(&picture.bgr[static_cast<size_t>(y) * width * 3], static_cast<uint8_t*>(bits) + y * stride,
                  static_cast<size_t>(width) * 3);
    }
    SelectObject(memory, previous);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  return picture;
}

}  // namespace

Picture captureClient(HWND window, int width, int height) {
  HDC windowDC = GetDC(window);
  Picture picture = captureFrom(windowDC, width, height);
  ReleaseDC(window, windowDC);
  return picture;
}

int nonBlackPixels(const Picture& picture, int firstRow) {
  int count = 0;
  const size_t start = static_cast<size_t>(firstRow) * picture.width * 3;
  for (size_t i = start; i + 2 < picture.bgr.size(); i += 3) {
    count += (picture.bgr[i] | picture.bgr[i + 1] | picture.bgr[i + 2]) != 0;
  }
  return count;
}

Picture captureWindow(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
  RECT frame = {};
  GetWindowRect(window, &frame);
  HDC windowDC = GetWindowDC(window);
  Picture picture = captureFrom(windowDC, frame.right - frame.left, frame.bottom - frame.top);
  ReleaseDC(window, windowDC);
  return picture;
}

bool writeBmp(const std::string& path, const Picture& picture) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const int stride = (picture.width * 3 + 3) & ~3;
  const uint32_t imageSize = static_cast<uint32_t>(stride) * picture.height;
  uint8_t header[54] = {'B', 'M'};
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(2, 54 + imageSize);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(picture.width));
  put32(22, static_cast<uint32_t>(picture.height));
  header[26] = 1;
  header[28] = 24;
  put32(34, imageSize);
  std::fwrite(header, 1, sizeof header, file);
  std::vector<uint8_t> row(stride, 0);
  for (int y = picture.height - 1; y >= 0; --y) {  // bottom-up
    std::memcpy(row.data(), &picture.bgr[static_cast<size_t>(y) * picture.width * 3],
                static_cast<size_t>(picture.width) * 3);
    std::fwrite(row.data(), 1, row.size(), file);
  }
  return std::fclose(file) == 0;
}

Picture contactSheet(const std::vector<Picture>& pictures, const std::vector<Picture>& fullSize) {
  Picture sheet;
  if (pictures.empty()) return sheet;
  const int cellWidth = pictures[0].width / 2;
  const int cellHeight = pictures[0].height / 2;
  const int columns = 4;
  const int rows = (static_cast<int>(pictures.size()) + columns - 1) / columns;
  const int gap = 4;
  sheet.width = columns * (cellWidth + gap) + gap;
  sheet.height = rows * (cellHeight + gap) + gap;
  int fullWidth = gap;
  int fullHeight = 0;
  for (const Picture& p : fullSize) {
    fullWidth += p.width + gap;
    fullHeight = std::max(fullHeight, p.height + gap);
  }
  const int fullTop = sheet.height;
  sheet.width = std::max(sheet.width, fullWidth);
  sheet.height += fullHeight;
  sheet.bgr.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, 0x40);
  int left = gap;
  for (const Picture& p : fullSize) {
    for (int y = 0; y < p.height; ++y) {
      std::memcpy(&sheet.bgr[(static_cast<size_t>(fullTop + y) * sheet.width + left) * 3],
                  &p.bgr[static_cast<size_t>(y) * p.width * 3], static_cast<size_t>(p.width) * 3);
    }
    left += p.width + gap;
  }
  for (size_t n = 0; n < pictures.size(); ++n) {
    const Picture& p = pictures[n];
    const int ox = gap + static_cast<int>(n % columns) * (cellWidth + gap);
    const int oy = gap + static_cast<int>(n / columns) * (cellHeight + gap);
    if (p.width <= 0 || p.height <= 0) continue;
    for (int y = 0; y < cellHeight; ++y) {
      for (int x = 0; x < cellWidth; ++x) {
        const int sx = static_cast<int>(static_cast<int64_t>(x) * p.width / cellWidth);
        const int sy = static_cast<int>(static_cast<int64_t>(y) * p.height / cellHeight);
        const uint8_t* from = &p.bgr[(static_cast<size_t>(sy) * p.width + sx) * 3];
        uint8_t* to = &sheet.bgr[(static_cast<size_t>(oy + y) * sheet.width + ox + x) * 3];
        std::memcpy(to, from, 3);
      }
    }
  }
  return sheet;
}

}  // namespace player
