// Builds glyph outlines in the native record format by hand, for the glyph conversion tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace mb::test {

// An outline coordinate (64 pixels = 1.0) as a 16.16 fixed-point pixel value.
inline int32_t fixedUnits(double units) { return static_cast<int32_t>(units * 4194304.0); }

struct UnitPoint {
  double x;
  double y;
};

class NativeGlyphBuilder {
 public:
  // Starts a contour at start; its size is filled in when the next contour starts or at bytes().
  NativeGlyphBuilder& contour(UnitPoint start) {
    close();
    header_ = bytes_.size();
    put32(0);
    put32(24);
    putPoint(start);
    return *this;
  }
  NativeGlyphBuilder& record(uint16_t type, std::initializer_list<UnitPoint> points) {
    put16(type);
    put16(static_cast<uint16_t>(points.size()));
    for (const UnitPoint& p : points) putPoint(p);
    return *this;
  }
  NativeGlyphBuilder& line(std::initializer_list<UnitPoint> points) { return record(1, points); }
  NativeGlyphBuilder& spline(std::initializer_list<UnitPoint> points) { return record(2, points); }
  // Overrides the size field of the current contour (after the contour's records are written).
  NativeGlyphBuilder& contourSize(uint32_t size) {
    forcedSize_ = size;
    return *this;
  }
  std::vector<uint8_t> bytes() {
    close();
    return bytes_;
  }

 private:
  void close() {
    if (header_ == kNone) return;
    uint32_t size = forcedSize_ ? forcedSize_ : static_cast<uint32_t>(bytes_.size() - header_);
    for (int i = 0; i < 4; ++i) bytes_[header_ + i] = static_cast<uint8_t>(size >> (8 * i));
    header_ = kNone;
    forcedSize_ = 0;
  }
  void put16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void putPoint(UnitPoint p) {
    put32(static_cast<uint32_t>(fixedUnits(p.x)));
    put32(static_cast<uint32_t>(fixedUnits(p.y)));
  }

  static constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<uint8_t> bytes_;
  size_t header_ = kNone;
  uint32_t forcedSize_ = 0;
};

}  // namespace mb::test
