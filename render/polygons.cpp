// Minimal stand-ins until the mesh and outline emitters land: nothing is drawn, the children are
// still visited.
#include "render/polygons.h"

namespace mb {

EmitResult emitMeshPolygons(const ShapeContext&) { return kEmitContinue; }
EmitResult emitOutlinePolygons(const ShapeContext&) { return kEmitContinue; }

}  // namespace mb
