// Background 2: a vertical gradient from shade 0 at the bottom edge to shade 2 at the top.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* gradientBackgroundClass();

}  // namespace mb
