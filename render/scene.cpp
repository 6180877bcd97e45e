#include "render/scene.h"

#include <cmath>
#include <cstring>

namespace mb {

namespace {

// The hidden word before each record: its owner node, padded so that the record keeps the
// alignment of a pointer.
constexpr size_t kHiddenBytes = sizeof(AllocNode*);

template <typename T>
T* allocRecord(AllocNode* container, size_t bytes = sizeof(T)) {
  return static_cast<T*>(allocInContainer(container, bytes));
}

}  // namespace

void* allocInContainer(AllocNode* container, size_t bytes) {
  if (!container || bytes > static_cast<size_t>(INT32_MAX) - kHiddenBytes - 8) return nullptr;
  AllocNode* node = allocNodeCreate();
  if (!node) return nullptr;
  auto* block = static_cast<uint8_t*>(allocNodeAttachBlock(node, 1, static_cast<int32_t>(bytes + kHiddenBytes)));
  if (!block) {
    allocNodeFree(node);
    return nullptr;
  }
  std::memcpy(block, &node, sizeof node);
  allocNodeAppendChild(container, node);
  return block + kHiddenBytes;
}

AllocNode* recordOwnerNode(const void* record) {
  AllocNode* node;
  std::memcpy(&node, static_cast<const uint8_t*>(record) - kHiddenBytes, sizeof node);
  return node;
}

Material* newMaterial(AllocNode* container, float transparency, float r, float g, float b) {
  auto* m = allocRecord<Material>(container);
  if (m) *m = Material{transparency, r, g, b};
  return m;
}

MaterialList* newMaterialList(AllocNode* container, int32_t n) {
  if (n < 0) return nullptr;
  auto* list = allocRecord<MaterialList>(container, materialListBytes(n));
  if (list) list->materialCount = n;  // the entries are null (zero-filled)
  return list;
}

Shape* newShape(AllocNode* container) { return allocRecord<Shape>(container); }

SceneNode* newSceneNode(AllocNode* container) {
  auto* node = allocRecord<SceneNode>(container);
  if (node) {
    node->opacity = 1.0f;
    node->scale = 1.0f;
  }
  return node;
}

SceneNode* newShapeNode(AllocNode* container, int32_t kind) {
  SceneNode* node = newSceneNode(container);
  if (!node) return nullptr;
  node->transformKind = kind;
  node->shape = newShape(container);
  // The node stays in the container either way; it is freed with it.
  return node->shape ? node : nullptr;
}

SceneView* newSceneView(AllocNode* container) {
  auto* view = allocRecord<SceneView>(container);
  if (view) view->sampleStep = 1.0f;
  return view;
}

size_t meshGeometryBytes(int32_t vertexCount, int32_t edgeCount, int32_t faceCount, int32_t planeCount) {
  auto count = [](int32_t n) { return static_cast<size_t>(n > 0 ? n : 0); };
  return sizeof(MeshGeometry) + count(vertexCount) * sizeof(MeshVertex) + count(edgeCount) * sizeof(MeshEdge) +
         count(faceCount) * sizeof(MeshFace) + count(planeCount) * sizeof(MeshPlane);
}

MeshGeometry* newMeshGeometry(AllocNode* container, int32_t vertexCount, int32_t edgeCount, int32_t faceCount,
                              int32_t planeCount) {
  if (vertexCount < 0 || edgeCount < 0 || faceCount < 0 || planeCount < 0) return nullptr;
  // Counts the 32-bit size cannot hold are refused before anything is multiplied out of range.
  constexpr int32_t kMaxCount = 0x7FFFFFFF / 64;
  if (vertexCount > kMaxCount || edgeCount > kMaxCount || faceCount > kMaxCount || planeCount > kMaxCount)
    return nullptr;
  const size_t bytes = meshGeometryBytes(vertexCount, edgeCount, faceCount, planeCount);
  auto* mesh = allocRecord<MeshGeometry>(container, bytes);
  if (!mesh) return nullptr;
  mesh->vertexCount = vertexCount;
  mesh->edgeCount = edgeCount;
  mesh->faceCount = faceCount;
  mesh->planeCount = planeCount;
  auto* at = reinterpret_cast<uint8_t*>(mesh) + sizeof(MeshGeometry);
  mesh->vertices = reinterpret_cast<MeshVertex*>(at);  // all zero
  at += static_cast<size_t>(vertexCount) * sizeof(MeshVertex);
  mesh->edges = reinterpret_cast<MeshEdge*>(at);
  at += static_cast<size_t>(edgeCount) * sizeof(MeshEdge);
  mesh->faces = reinterpret_cast<MeshFace*>(at);
  at += static_cast<size_t>(faceCount) * sizeof(MeshFace);
  mesh->planes = reinterpret_cast<MeshPlane*>(at);  // all zero
  for (int32_t i = 0; i < edgeCount; ++i) mesh->edges[i] = MeshEdge{-1, -1, -1, -1};
  for (int32_t i = 0; i < faceCount; ++i) mesh->faces[i] = MeshFace{-1, 0};
  return mesh;
}

ParticleArray* newSingleParticle(AllocNode* container, float size) {
  ParticleArray* array = newMeshGeometry(container, 1, 0, 0, 0);
  if (!array) return nullptr;
  Particle& p = particlesOf(array)[0];
  p.size = size;
  p.materialIndex = 0;
  return array;
}

void initSceneNode(SceneNode* node, int32_t kind) {
  node->next = nullptr;
  node->backLink = nullptr;
  node->transformKind = kind;
  node->shape = nullptr;
  node->firstChild = nullptr;
  node->opacity = 1.0f;
  node->x = node->y = node->z = 0.0f;
  node->scale = 1.0f;
  node->embeddedShape = Shape{};  // clears every angle word, on any pointer size
  node->angleX = node->angleY = node->angleZ = 0;
}

void initSceneNodeWithShape(SceneNode* node) {
  initSceneNode(node, kTransformTranslate);
  node->embeddedShape = Shape{0, nullptr, nullptr};
  node->shape = &node->embeddedShape;
}

void linkNodeAtHead(SceneNode** head, SceneNode* node) {
  node->next = *head;
  if (*head) (*head)->backLink = &node->next;
  *head = node;
  node->backLink = head;
}

void unlinkNode(SceneNode* node) {
  if (!node->backLink) return;
  *node->backLink = node->next;
  if (node->next) node->next->backLink = node->backLink;
  node->next = nullptr;
  node->backLink = nullptr;
}

void setViewCamera(SceneView* view, float x, float y, float z) {
  view->camera[0] = x;
  view->camera[1] = y;
  view->camera[2] = z;
  view->flags |= kViewCameraValid;
}

void setViewFade(SceneView* view, float fade) {
  view->fade = fade;
  view->flags |= kViewFadeValid;
}

void normalize3(float* out, float x, float y, float z) {
  // The length is taken in double and rounded once to single precision; the divisions are single.
  const double dx = x, dy = y, dz = z;
  const float length = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
  if (length == 0.0f) {
    out[0] = out[1] = out[2] = 0.0f;
    return;
  }
  out[0] = x / length;
  out[1] = y / length;
  out[2] = z / length;
}

}  // namespace mb
