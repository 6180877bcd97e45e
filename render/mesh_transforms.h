// Operations on a finished MeshGeometry: normals, in-place scale, translate and rotate, and the
// extrusion of a filled outline into the side walls of a solid.
//
// A face's boundary, walked with the face on the left, takes the edges naming it as faceB forwards
// and those naming it as faceA backwards; normals follow from that walk.
#pragma once

#include "base/types.h"

namespace mb {

struct AllocNode;
struct MeshEdge;
struct MeshGeometry;
struct MeshVertex;
struct OutlineGeometry;

// Recomputes every plane normal and plane vertexIndex and every vertex normal. A plane whose
// faces give no non-zero normal keeps its previous one; a vertex or plane normal of zero length
// stays zero (never NaN). Face, plane and vertex indices outside their arrays count as absent.
void computeMeshNormals(MeshGeometry* mesh);

// Multiplies x, y and z by sx, sy and sz; a factor equal to 0.0 leaves its coordinate unchanged.
void scaleMesh(MeshGeometry* mesh, float sx, float sy, float sz);
void translateMesh(MeshGeometry* mesh, float dx, float dy, float dz);
// Exchanges vertex materials 0 and 1 (a mesh coloured the other way round); others stay.
void swapVertexMaterials01(MeshGeometry* mesh);
// Rotates about x by ax, then about y by ay, then about z by az (radians, exact sine and cosine);
// an angle equal to 0.0 is skipped.
void rotateMesh(MeshGeometry* mesh, float ax, float ay, float az);
// All three end with computeMeshNormals; a null mesh is left alone.

// Side walls of an outline between the layers z0 and z1: each curve is halved depth times, every
// edge of the first layer (material m0) gets a reversed copy in the second (material m1) and one
// quadrilateral wall face on its own plane. With T = lines + curves * 2^depth the mesh has 2T
// vertices, 3T edges, T faces and T planes. Returns null for an outline without lines and curves,
// for a negative depth, for an outline with an index outside its points or an open contour (more
// distinct end points than edges), for sizes that overflow, or when the container cannot hold it.
MeshGeometry* extrudeOutline(AllocNode* container, const OutlineGeometry* outline, int32_t depth, float z0, float z1,
                             int32_t m0, int32_t m1);

// The recursive step of extrudeOutline: appends the curve from vertex start to vertex end with the
// given control point as 2^depth edges in order (faceA -1, faceB the edge's own index) and the
// 2^depth - 1 split points as new vertices in pre-order; each new vertex takes the z and the
// materialIndex of the start vertex. The arrays must have room; the counts are advanced.
void subdivideCurve(MeshEdge* edges, int32_t* edgeCount, MeshVertex* vertices, int32_t* vertexCount, int32_t start,
                    int32_t end, float controlX, float controlY, int32_t depth);

}  // namespace mb
