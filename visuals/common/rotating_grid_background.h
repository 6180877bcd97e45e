// Background 4: a large grid of randomly varied shades turning slowly about the centre.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* rotatingGridBackgroundClass();

}  // namespace mb
