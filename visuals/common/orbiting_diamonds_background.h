// Background 3: ten translucent diamonds circling over a flat backdrop.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* orbitingDiamondsBackgroundClass();

}  // namespace mb
