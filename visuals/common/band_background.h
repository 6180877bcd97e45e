// Background 1: a horizontal band, shade 0 at the top and bottom edges running to shade 2 along
// the horizontal middle.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* bandBackgroundClass();

}  // namespace mb
