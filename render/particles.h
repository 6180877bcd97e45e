// Particle squares and discs as raster polygons and edges. The children of a particle node are
// never visited.
#pragma once

#include "render/geometry.h"

namespace mb {

// kEmitOverflow when the arena is full; kEmitContinue otherwise.
EmitResult emitParticles(const ShapeContext& shape);

}  // namespace mb
