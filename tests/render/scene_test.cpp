#include "render/scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "tests/test_support.h"

namespace mb {
namespace {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override { container = allocNodeCreate(); }
  void TearDown() override {
    if (container) allocNodeFree(container);
    EXPECT_EQ(counter.live(), 0);
  }
  int childCount() const {
    int n = 0;
    for (AllocNode* c = container->container.firstChild; c; c = c->nextSibling) ++n;
    return n;
  }
  test::CountingAllocator counter;
  AllocNode* container = nullptr;
};

TEST_F(SceneTest, AllocInContainerGivesZeroedBlocksOwnedByTheirLastChildNode) {
  auto* a = static_cast<uint8_t*>(allocInContainer(container, 40));
  auto* b = static_cast<uint8_t*>(allocInContainer(container, 3));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(a[i], 0) << i;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % alignof(void*), 0u);
  // The hidden word in front of each record names its own node, appended in order.
  AllocNode* nodeA = recordOwnerNode(a);
  AllocNode* nodeB = recordOwnerNode(b);
  EXPECT_EQ(container->container.firstChild, nodeA);
  EXPECT_EQ(container->container.lastChild, nodeB);
  EXPECT_EQ(nodeA->owner, container);
  EXPECT_NE(nodeA->kind, 0);
  EXPECT_EQ(static_cast<uint8_t*>(allocNodeData(nodeA)) + sizeof(AllocNode*), a);
  // Freeing the container frees every record (TearDown checks that nothing is left).
}

TEST_F(SceneTest, AllocatorsReturnNullAndLeaveTheContainerAsItWasWhenMemoryIsShort) {
  // Each record costs two blocks (the node and the block); fail each in turn.
  for (int fail = 1; fail <= 2; ++fail) {
    counter.failAt(counter.allocations() + fail);
    EXPECT_EQ(allocInContainer(container, 16), nullptr) << fail;
    EXPECT_EQ(childCount(), 0);
  }
  struct Case {
    const char* name;
    void* (*make)(AllocNode*);
  };
  const Case cases[] = {
      {"material", [](AllocNode* c) -> void* { return newMaterial(c, 0, 1, 1, 1); }},
      {"list", [](AllocNode* c) -> void* { return newMaterialList(c, 3); }},
      {"shape", [](AllocNode* c) -> void* { return newShape(c); }},
      {"node", [](AllocNode* c) -> void* { return newSceneNode(c); }},
      {"shape node", [](AllocNode* c) -> void* { return newShapeNode(c, 1); }},
      {"view", [](AllocNode* c) -> void* { return newSceneView(c); }},
      {"mesh", [](AllocNode* c) -> void* { return newMeshGeometry(c, 3, 3, 1, 1); }},
  };
  for (const Case& c : cases) {
    counter.failAt(counter.allocations() + 1);
    EXPECT_EQ(c.make(container), nullptr) << c.name;
  }
  counter.failAt(counter.allocations() + 3);  // the shape of a shape node
  EXPECT_EQ(newShapeNode(container, 0), nullptr);
  counter.failAt(0);
  EXPECT_EQ(allocInContainer(nullptr, 4), nullptr);
  EXPECT_EQ(newMaterialList(container, -1), nullptr);
  EXPECT_EQ(newMeshGeometry(container, -1, 0, 0, 0), nullptr);
  EXPECT_EQ(newMeshGeometry(container, 0x7FFFFFFF, 0, 0, 0), nullptr);
}

TEST_F(SceneTest, RecordsStartWithTheirCreationValues) {
  Material* m = newMaterial(container, 0.25f, 0.5f, 0.75f, 1.0f);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->transparency, 0.25f);
  EXPECT_EQ(m->r, 0.5f);
  EXPECT_EQ(m->g, 0.75f);
  EXPECT_EQ(m->b, 1.0f);

  MaterialList* list = newMaterialList(container, 3);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->materialCount, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list->entry(i), nullptr);
  list->entry(2) = m;  // the last entry lies within the record
  EXPECT_EQ(list->entry(2), m);
  MaterialList* empty = newMaterialList(container, 0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->materialCount, 0);

  SceneNode* node = newSceneNode(container);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->opacity, 1.0f);
  EXPECT_EQ(node->scale, 1.0f);
  EXPECT_EQ(node->transformKind, 0);
  EXPECT_EQ(node->next, nullptr);
  EXPECT_EQ(node->backLink, nullptr);
  EXPECT_EQ(node->shape, nullptr);
  EXPECT_EQ(node->firstChild, nullptr);
  EXPECT_EQ(node->x + node->y + node->z, 0.0f);
  EXPECT_EQ(node->angleX | node->angleY | node->angleZ, 0u);

  SceneNode* shaped = newShapeNode(container, kTransformRotateZYX);
  ASSERT_NE(shaped, nullptr);
  EXPECT_EQ(shaped->transformKind, 2);
  ASSERT_NE(shaped->shape, nullptr);
  EXPECT_NE(static_cast<void*>(shaped->shape), static_cast<void*>(&shaped->embeddedShape));
  EXPECT_EQ(shaped->shape->shapeFlags, 0u);
  EXPECT_EQ(shaped->shape->geometry, nullptr);
  EXPECT_EQ(shaped->shape->materials, nullptr);
  EXPECT_EQ(shaped->opacity, 1.0f);

  SceneView* view = newSceneView(container);
  ASSERT_NE(view, nullptr);
  SceneView expected{};
  expected.sampleStep = 1.0f;
  EXPECT_EQ(std::memcmp(view, &expected, sizeof expected), 0);
}

TEST_F(SceneTest, MeshBlockHoldsItsFourArraysBackToBack) {
  struct Counts {
    int32_t v, e, f, p;
  };
  for (Counts c : {Counts{0, 0, 0, 0}, Counts{5, 7, 3, 2}, Counts{4, 0, 0, 0}}) {
    MeshGeometry* mesh = newMeshGeometry(container, c.v, c.e, c.f, c.p);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, c.v);
    EXPECT_EQ(mesh->edgeCount, c.e);
    EXPECT_EQ(mesh->faceCount, c.f);
    EXPECT_EQ(mesh->planeCount, c.p);
    auto* base = reinterpret_cast<uint8_t*>(mesh);
    auto* vertices = base + sizeof(MeshGeometry);
    auto* edges = vertices + c.v * sizeof(MeshVertex);
    auto* faces = edges + c.e * sizeof(MeshEdge);
    auto* planes = faces + c.f * sizeof(MeshFace);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(mesh->vertices), vertices);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(mesh->edges), edges);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(mesh->faces), faces);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(mesh->planes), planes);
    EXPECT_EQ(allocNodeData(recordOwnerNode(mesh)) != nullptr, true);
    EXPECT_EQ(recordOwnerNode(mesh)->data.blockSize,
              static_cast<int32_t>(planes + c.p * sizeof(MeshPlane) - base + sizeof(AllocNode*)));
    for (int i = 0; i < c.v; ++i) {
      const MeshVertex& v = mesh->vertices[i];
      EXPECT_EQ(v.x + v.y + v.z + v.normalX + v.normalY + v.normalZ, 0.0f);
      EXPECT_EQ(v.materialIndex, 0);
    }
    for (int i = 0; i < c.e; ++i) {
      const MeshEdge& e = mesh->edges[i];
      EXPECT_EQ(e.startVertex, -1);
      EXPECT_EQ(e.endVertex, -1);
      EXPECT_EQ(e.faceA, -1);
      EXPECT_EQ(e.faceB, -1);
    }
    for (int i = 0; i < c.f; ++i) {
      EXPECT_EQ(mesh->faces[i].planeIndex, -1);
      EXPECT_EQ(mesh->faces[i].materialIndex, 0);
    }
    for (int i = 0; i < c.p; ++i) {
      const MeshPlane& p = mesh->planes[i];
      EXPECT_EQ(p.normalX + p.normalY + p.normalZ, 0.0f);
      EXPECT_EQ(p.vertexIndex, 0);
    }
  }
  // A particle array: every particle zeroed, so its materialIndex starts at 0 (drawn), not -1.
  ParticleArray* particles = newMeshGeometry(container, 3, 0, 0, 0);
  ASSERT_NE(particles, nullptr);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(particlesOf(particles)[i].materialIndex, 0);
    EXPECT_EQ(particlesOf(particles)[i].size, 0.0f);
  }
}

TEST(SceneNodeInit, InPlaceNodesAndTheEmbeddedShape) {
  SceneNode node;
  std::memset(&node, 0xA7, sizeof node);
  initSceneNode(&node, kTransformRotateZ);
  EXPECT_EQ(node.transformKind, 1);
  EXPECT_EQ(node.next, nullptr);
  EXPECT_EQ(node.backLink, nullptr);
  EXPECT_EQ(node.shape, nullptr);
  EXPECT_EQ(node.firstChild, nullptr);
  EXPECT_EQ(node.opacity, 1.0f);
  EXPECT_EQ(node.scale, 1.0f);
  EXPECT_EQ(node.x, 0.0f);
  EXPECT_EQ(node.y, 0.0f);
  EXPECT_EQ(node.z, 0.0f);
  EXPECT_EQ(node.angleX | node.angleY | node.angleZ, 0u);

  std::memset(&node, 0xA7, sizeof node);
  initSceneNodeWithShape(&node);
  EXPECT_EQ(node.transformKind, 0);
  EXPECT_EQ(node.shape, &node.embeddedShape);
  EXPECT_EQ(node.shape->shapeFlags, 0u);
  EXPECT_EQ(node.shape->geometry, nullptr);
  EXPECT_EQ(node.shape->materials, nullptr);
  // The embedded shape takes the place of the angles, inside the node on any pointer size.
  EXPECT_EQ(offsetof(SceneNode, embeddedShape), offsetof(SceneNode, angleX));
  EXPECT_LE(offsetof(SceneNode, embeddedShape) + sizeof(Shape), sizeof(SceneNode));
}

// Nodes pushed at the head of a list keep the link that holds them, so any of them can leave it.
TEST(SceneNodeLists, HeadInsertionAndUnlinkingKeepTheBackLinks) {
  SceneNode nodes[3];
  for (SceneNode& node : nodes) initSceneNode(&node, kTransformTranslate);
  SceneNode* head = nullptr;
  for (SceneNode& node : nodes) linkNodeAtHead(&head, &node);
  ASSERT_EQ(head, &nodes[2]);
  EXPECT_EQ(nodes[2].backLink, &head);
  EXPECT_EQ(nodes[1].backLink, &nodes[2].next);
  EXPECT_EQ(nodes[0].backLink, &nodes[1].next);

  unlinkNode(&nodes[1]);  // from the middle
  EXPECT_EQ(nodes[2].next, &nodes[0]);
  EXPECT_EQ(nodes[0].backLink, &nodes[2].next);
  EXPECT_EQ(nodes[1].backLink, nullptr);
  unlinkNode(&nodes[1]);  // a node in no list stays as it is
  unlinkNode(&nodes[2]);  // the head
  EXPECT_EQ(head, &nodes[0]);
  EXPECT_EQ(nodes[0].backLink, &head);
  unlinkNode(&nodes[0]);
  EXPECT_EQ(head, nullptr);
}

TEST(SceneSetters, CameraAndFadeOnlySetTheirBits) {
  SceneView view{};
  view.flags = kViewRotationValid;
  setViewCamera(&view, 1.0f, -2.0f, 3.5f);
  EXPECT_EQ(view.flags, kViewRotationValid | kViewCameraValid);
  EXPECT_EQ(view.camera[0], 1.0f);
  EXPECT_EQ(view.camera[1], -2.0f);
  EXPECT_EQ(view.camera[2], 3.5f);
  setViewFade(&view, 0.0f);
  EXPECT_EQ(view.flags, kViewRotationValid | kViewCameraValid | kViewFadeValid);
  EXPECT_EQ(view.fade, 0.0f);
  setViewFade(&view, 0.5f);
  EXPECT_EQ(view.flags, kViewRotationValid | kViewCameraValid | kViewFadeValid);
}

TEST(SceneSetters, Normalize3GivesTheUnitVector) {
  struct Case {
    float x, y, z;
  };
  for (Case c : {Case{3, 4, 0}, Case{0, 0, -2}, Case{1, 1, 1}, Case{-0.3f, 0.7f, -1.9f}, Case{1e-20f, 0, 0}}) {
    float out[3];
    normalize3(out, c.x, c.y, c.z);
    const double length = std::sqrt(double(c.x) * c.x + double(c.y) * c.y + double(c.z) * c.z);
    const float l = static_cast<float>(length);
    EXPECT_EQ(out[0], c.x / l);
    EXPECT_EQ(out[1], c.y / l);
    EXPECT_EQ(out[2], c.z / l);
    EXPECT_NEAR(double(out[0]) * out[0] + double(out[1]) * out[1] + double(out[2]) * out[2], 1.0, 1e-6);
  }
  float out[3];
  normalize3(out, 0, 0, 0);  // no direction: no light instead of not-a-number
  EXPECT_EQ(out[0], 0.0f);
  EXPECT_EQ(out[1], 0.0f);
  EXPECT_EQ(out[2], 0.0f);
  normalize3(out, 3, 4, 0);
  EXPECT_EQ(out[0], 0.6f);
  EXPECT_EQ(out[1], 0.8f);
  EXPECT_EQ(out[2], 0.0f);
}

}  // namespace
}  // namespace mb
