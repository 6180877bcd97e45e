// Background 5: five translucent elliptic rings circling and spinning over a flat backdrop.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* orbitingRingsBackgroundClass();

}  // namespace mb
