// Builders of the meshes the visuals draw: discs, rings, a star, a box, a grid, a diamond and
// rectangles. Each allocates one MeshGeometry in the given container, fills vertices, edges and
// faces (with both vertex and face materials, so one mesh serves smooth and flat shapes), computes
// the normals and returns the mesh.
//
// Planar meshes lie in z = 0 and share plane 0; seen unrotated (x right, y up, looking along +z)
// an edge's faceB lies to its left and faceA to its right, so every plane normal is (0, 0, -1),
// towards the viewer. The box follows the same rule for every side seen from outside.
//
// A generator returns null when the container cannot hold the mesh, or for counts below the
// working minimum: fewer than 3 circle points (2 for the split disc), fewer than 1 grid cell
// across or up, or counts so large the mesh sizes overflow.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode;
struct MeshGeometry;

// Number of points on a circle. Counts are explicit types so that a count and a radius cannot
// trade places in a call without failing to compile: buildDiscMesh(node, radius, PointCount{12})
// against buildSplitDiscMesh(node, PointCount{12}, radius).
struct PointCount {
  constexpr explicit PointCount(int32_t count) : value(count) {}
  template <typename T>
  explicit PointCount(T) = delete;  // only an int32_t, no silent float or size_t conversion
  int32_t value;
};

// Number of grid cells along one axis.
struct CellCount {
  constexpr explicit CellCount(int32_t count) : value(count) {}
  template <typename T>
  explicit CellCount(T) = delete;
  int32_t value;
};

// Disc of n rim points in two halves (rim split at the top and at point n/2) with a small
// diamond of half size r/16 in the middle. 3 faces.
MeshGeometry* buildSplitDiscMesh(AllocNode* container, PointCount n, float radius);
// Fan of n triangles around the centre (material 0), rim material 1, rim counter-clockwise.
MeshGeometry* buildDiscMesh(AllocNode* container, float radius, PointCount n);
// One annulus face between two clockwise circles; all material 0.
MeshGeometry* buildRingMesh(AllocNode* container, float innerRadius, float outerRadius, PointCount n);
// Two bands of n quadrilaterals; rims material 1, middle circle material 0.
MeshGeometry* buildDoubleRingMesh(AllocNode* container, float innerRadius, float middleRadius, float outerRadius,
                                  PointCount n);
// Four-pointed star: tips at (+-tipX, 0) and (0, +-tipY), inner corners at (+-corner, +-corner).
MeshGeometry* buildStarMesh(AllocNode* container, float tipX, float tipY, float corner);
// Closed box centred on the origin; six faces on six planes with outward normals.
MeshGeometry* buildBoxMesh(AllocNode* container, float width, float height, float depth);
// Rectangle of nx by ny cells; vertex materials are the vertex numbers ((nx+1)(ny+1) of them),
// face materials a checkerboard of 0 and 1 starting with 0 at the bottom left.
MeshGeometry* buildGridMesh(AllocNode* container, float width, float height, CellCount nx, CellCount ny);
// Rhombus with corners on the axes; bottom and top material 0, left and right material 1.
MeshGeometry* buildDiamondMesh(AllocNode* container, float width, float height);
// Rectangle split at mid-height; corner and mid-side vertices take the six given materials in the
// order bottom left, bottom right, right middle, top right, top left, left middle.
MeshGeometry* buildBandRectMesh(AllocNode* container, float width, float height, int32_t m0, int32_t m1, int32_t m2,
                                int32_t m3, int32_t m4, int32_t m5);
// Rectangle whose corners (bottom left, bottom right, top right, top left) take the given materials.
MeshGeometry* buildGradientRectMesh(AllocNode* container, float width, float height, int32_t m0, int32_t m1, int32_t m2,
                                    int32_t m3);
// Rectangle with every material 0.
MeshGeometry* buildRectMesh(AllocNode* container, float width, float height);

}  // namespace mb
