#include "render/renderer.h"

namespace mb {

void renderView(const SceneView*) {}

}  // namespace mb
