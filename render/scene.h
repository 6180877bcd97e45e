// Scene records: the data model between the visual classes and the renderer.
// A class builds its views, nodes, shapes, materials and geometry once (every record belongs to a
// container of the allocation tree) and rewrites positions, angles, opacities and particles in
// place each tick; renderView only reads them.
#pragma once

#include <cstddef>

#include "base/alloc_tree.h"
#include "base/types.h"

namespace mb {

struct OutlineGeometry;  // filled outlines (render/outline.h)
struct SceneNode;

// How a node places its shape and children.
enum TransformKind : int32_t {
  kTransformTranslate = 0,        // translate; the parent's rotation and scale stay in force
  kTransformRotateZ = 1,          // translate, then rotate about z by angleZ
  kTransformRotateZYX = 2,        // translate, then Rz(angleZ) * Ry(angleY) * Rx(angleX)
  kTransformTranslateAligned = 3  // translate, then drop the inherited rotation and scale
};

// What a shape draws (bits 0-15 of shapeFlags).
enum ShapeKind : int32_t {
  kShapeSmoothMesh = 0,     // colours per vertex, lit per vertex normal
  kShapeFlatMesh = 1,       // one colour per face, lit per plane normal
  kShapeFilledOutline = 2,  // the area enclosed by an OutlineGeometry
  kShapeParticleSquares = 3,
  kShapeParticleDiscs = 4,
  kShapeTwoColourDiscs = 5,  // discs with a vertical two-colour gradient
  kShapeRingDiscs = 6        // an outer ring around an inner disc
};

constexpr uint32_t kShapeKindMask = 0xFFFFu;
constexpr uint32_t kShapeTwoSided = 1u << 30;  // back-facing planes and outlines are drawn too
constexpr uint32_t kShapeAdditive = 1u << 31;  // adds its colour to what lies behind; never lit

// SceneView flags.
constexpr uint32_t kViewRotationValid = 1u;
constexpr uint32_t kViewCameraValid = 2u;
constexpr uint32_t kViewFadeValid = 8u;

// A colour: transparency (0 opaque, 1 invisible) and linear r, g, b. The fixed palette and the
// colour animators use the same layout.
struct Material {
  float transparency;
  float r;
  float g;
  float b;
};

// materialCount pointers to materials follow the count; entries start null.
struct MaterialList {
  int32_t materialCount;
  Material* entries[1];  // materialCount entries (the record is allocated to hold them all)

  Material*& entry(int32_t i) { return (&entries[0])[i]; }
  Material* entry(int32_t i) const { return (&entries[0])[i]; }
};

// Bytes of a MaterialList with n entries.
constexpr size_t materialListBytes(int32_t n) {
  size_t bytes = offsetof(MaterialList, entries) + static_cast<size_t>(n > 0 ? n : 0) * sizeof(Material*);
  return bytes < sizeof(MaterialList) ? sizeof(MaterialList) : bytes;
}

struct Shape {
  uint32_t shapeFlags;      // ShapeKind in bits 0-15, kShapeTwoSided, kShapeAdditive
  void* geometry;           // MeshGeometry (0, 1), OutlineGeometry (2), ParticleArray (3-6); null draws nothing
  MaterialList* materials;  // at least one entry when drawn
};

struct SceneView {
  float sampleStep;          // sample-row height in pixel rows; 1.0 at creation
  float projectionDistance;  // 0: orthographic; otherwise the perspective distance f
  uint32_t flags;            // kViewRotationValid, kViewCameraValid, kViewFadeValid
  float camera[3];
  float rotation[9];  // row-major
  float fade;
  float lightDirection[3];  // unit vector towards the light
  Material* light;          // null: unlit
  SceneNode* roots;         // null: nothing is rendered
};

struct SceneNode {
  SceneNode* next;
  SceneNode** backLink;  // the link that points at this node; kept by the classes
  int32_t transformKind;
  Shape* shape;  // null: the node only groups its children
  SceneNode* firstChild;
  float opacity;  // <= 0 hides the node and its subtree
  float x;
  float y;
  float z;
  float scale;
  // The angles are read only for kinds 1 and 2. A node made by initSceneNodeWithShape keeps its
  // own Shape here instead, and kinds 0 and 3 leave the words to their owner.
  union {
    struct {
      BinaryAngle angleX;
      BinaryAngle angleY;
      BinaryAngle angleZ;
    };
    Shape embeddedShape;
  };
};

struct MeshVertex {
  float x;
  float y;
  float z;
  float normalX;
  float normalY;
  float normalZ;
  int32_t materialIndex;  // smooth meshes
};

struct MeshEdge {
  int32_t startVertex;  // directed from start to end
  int32_t endVertex;
  int32_t faceA;  // right of the edge; -1 none
  int32_t faceB;  // left of the edge; -1 none
};

struct MeshFace {
  int32_t planeIndex;
  int32_t materialIndex;  // flat meshes
};

struct MeshPlane {
  float normalX;
  float normalY;
  float normalZ;
  int32_t vertexIndex;  // a vertex on the plane
};

// One block: this header, then the vertices, edges, faces and planes, each array directly behind
// the previous one.
struct MeshGeometry {
  int32_t vertexCount;
  int32_t edgeCount;
  int32_t faceCount;
  int32_t planeCount;
  MeshVertex* vertices;
  MeshEdge* edges;
  MeshFace* faces;
  MeshPlane* planes;
};

// A particle occupies one vertex slot of a ParticleArray.
struct Particle {
  float x;
  float y;
  float z;
  float size;  // half side (3), radius (4, 5), outer radius (6)
  union {
    float transparency;  // kinds 3, 4: the colour is scaled by 1 - transparency
    float innerRadius;   // kind 6: the radius of the inner disc
  };
  float spare;            // free for the owning class
  int32_t materialIndex;  // -1: not drawn
};
static_assert(sizeof(Particle) == sizeof(MeshVertex), "a particle fills one vertex slot");

// A MeshGeometry made with the counts n, 0, 0, 0 whose vertex array holds n particles.
using ParticleArray = MeshGeometry;

inline Particle* particlesOf(ParticleArray* array) { return reinterpret_cast<Particle*>(array->vertices); }
inline const Particle* particlesOf(const ParticleArray* array) {
  return reinterpret_cast<const Particle*>(array->vertices);
}

// Bytes of the one block of a mesh with these counts (negative counts give 0).
size_t meshGeometryBytes(int32_t vertexCount, int32_t edgeCount, int32_t faceCount, int32_t planeCount);

// Allocators. Each record is a zero-filled block owned by its own AllocNode, appended as the
// last child of container and preceded by a hidden word holding that node's address. Records are
// freed only with their container. Every allocator returns null when memory is short (and then
// leaves the container as it was).
void* allocInContainer(AllocNode* container, size_t bytes);
AllocNode* recordOwnerNode(const void* record);  // the node in the hidden word

Material* newMaterial(AllocNode* container, float transparency, float r, float g, float b);
MaterialList* newMaterialList(AllocNode* container, int32_t n);
Shape* newShape(AllocNode* container);
SceneNode* newSceneNode(AllocNode* container);
SceneNode* newShapeNode(AllocNode* container, int32_t kind);
SceneView* newSceneView(AllocNode* container);
MeshGeometry* newMeshGeometry(AllocNode* container, int32_t vertexCount, int32_t edgeCount, int32_t faceCount,
                              int32_t planeCount);
// A particle array of one particle at the origin with the given size and material 0.
ParticleArray* newSingleParticle(AllocNode* container, float size);

// In-place set-up of nodes in memory the caller owns (element-pool elements as a rule).
void initSceneNode(SceneNode* node, int32_t kind);
void initSceneNodeWithShape(SceneNode* node);

// Child and root lists: a node pushed at the head of a list keeps in backLink the link that points
// at it, so it can be unlinked from anywhere in the list. Unlinking a node in no list (backLink
// null) does nothing.
void linkNodeAtHead(SceneNode** head, SceneNode* node);
void unlinkNode(SceneNode* node);

// Setters.
void setViewCamera(SceneView* view, float x, float y, float z);
void setViewFade(SceneView* view, float fade);
// The unit vector of (x, y, z); a zero vector gives (0, 0, 0), which lights nothing.
void normalize3(float* out, float x, float y, float z);

}  // namespace mb
