// Background 0: the whole picture in one flat colour, set 0 shade 0.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* flatBackgroundClass();

}  // namespace mb
