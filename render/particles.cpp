// Minimal stand-in until the particle emitters land: nothing is drawn.
#include "render/particles.h"

namespace mb {

EmitResult emitParticles(const ShapeContext&) { return kEmitContinue; }

}  // namespace mb
