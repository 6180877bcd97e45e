// Mesh faces (smooth and flat) and filled outlines as raster polygons, edges and band events.
#pragma once

#include "render/geometry.h"

namespace mb {

EmitResult emitMeshPolygons(const ShapeContext& shape);
EmitResult emitOutlinePolygons(const ShapeContext& shape);

}  // namespace mb
