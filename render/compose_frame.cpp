// Minimal stand-in until the raster stage lands: no pixel is written.
#include "render/renderer.h"

namespace mb {

void composeFrame() {}

}  // namespace mb
