// renderView with the renderer's own emitters: what reaches the render layer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/math_tables.h"
#include "render/arena.h"
#include "render/geometry.h"
#include "render/renderer.h"

namespace mb {
namespace {

class RenderedSceneTest : public ::testing::Test {
 protected:
  static constexpr size_t kGuard = 4096;
  static constexpr uint8_t kPattern = 0xA5;
  void SetUp() override {
    initMathTables(0);
    setShapeEmitters(nullptr);
    buffer.assign(kRenderArenaSize + 2 * kGuard, kPattern);
    initRenderer(buffer.data() + kGuard, kRenderArenaSize);
    setViewportForPicture(640, 480);
    beginRenderFrame();
    container = allocNodeCreate();
    light = newMaterial(container, 0.0f, 1.0f, 0.5f, 0.25f);
    materials = newMaterialList(container, 1);
    materials->entry(0) = newMaterial(container, 0.5f, 0.5f, 0.5f, 0.5f);
  }
  void TearDown() override { allocNodeFree(container); }

  // A clockwise triangle facing the viewer: (0, 5), (5, -5), (-5, -5), on rows 208 and 272 of an
  // unscaled orthographic 640 x 480 view. Its vertex normals are given.
  MeshGeometry* triangle(const float normals[3][3]) {
    MeshGeometry* mesh = newMeshGeometry(container, 3, 3, 1, 1);
    const float xy[3][2] = {{0, 5}, {5, -5}, {-5, -5}};
    for (int i = 0; i < 3; ++i) {
      MeshVertex& v = mesh->vertices[i];
      v.x = xy[i][0];
      v.y = xy[i][1];
      v.normalX = normals[i][0];
      v.normalY = normals[i][1];
      v.normalZ = normals[i][2];
    }
    for (int i = 0; i < 3; ++i) mesh->edges[i] = MeshEdge{i, (i + 1) % 3, 0, -1};
    mesh->faces[0] = MeshFace{0, 0};
    mesh->planes[0] = MeshPlane{0.0f, 0.0f, -1.0f, 0};
    return mesh;
  }
  SceneNode* meshNode(MeshGeometry* mesh, uint32_t kind) {
    SceneNode* n = newShapeNode(container, kTransformTranslate);
    n->shape->shapeFlags = kind;
    n->shape->geometry = mesh;
    n->shape->materials = materials;
    return n;
  }
  SceneView* litView(SceneNode* roots, float projection = 0.0f) {
    SceneView* v = newSceneView(container);
    v->projectionDistance = projection;
    normalize3(v->lightDirection, 0.0f, 3.0f, -4.0f);  // (0, 0.6, -0.8)
    v->light = light;
    v->roots = roots;
    return v;
  }
  // The edges that start at row, by code.
  static RasterEdge* startingEdge(const RenderLayer* layer, int32_t row, EdgeCode code) {
    for (BandEvent* e = layer->bandEvents[row]; e; e = e->next)
      for (RasterEdge* edge = e->startEdges; edge; edge = edge->xNext)
        if (edge->code == code) return edge;
    return nullptr;
  }
  static int eventCount(const RenderLayer* layer) {
    int n = 0;
    for (int32_t r = 0; r < layer->bandCount; ++r)
      for (BandEvent* e = layer->bandEvents[r]; e; e = e->next) ++n;
    return n;
  }
  bool guardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (buffer[i] != kPattern || buffer[buffer.size() - 1 - i] != kPattern) return false;
    return true;
  }
  static void expectColour(const float* actual, std::initializer_list<float> expected, const char* what) {
    int i = 0;
    for (float e : expected) {
      EXPECT_NEAR(actual[i], e, 1e-6f) << what << " [" << i << "]";
      ++i;
    }
  }

  std::vector<uint8_t> buffer;
  AllocNode* container = nullptr;
  Material* light = nullptr;
  MaterialList* materials = nullptr;
};

// The material (transparency 0.5, grey 0.5) gives the table entry (0.5, 0.25, 0.25, 0.25); the
// light (1, 0.5, 0.25) comes from (0, 0.6, -0.8).
TEST_F(RenderedSceneTest, AFlatMeshIsLitPerPlaneNormal) {
  const float normals[3][3] = {};
  SceneNode* node = meshNode(triangle(normals), kShapeFlatMesh);
  node->scale = 2.0f;  // n' = (0, 0, -2) and light scale 0.5: d = 1.6, I = 0.5 * 1.6 * 0.893 + 0.5
  renderView(litView(node));
  const RenderLayer* layer = gRenderArena.layerList;
  ASSERT_NE(layer, nullptr);
  // Scaled by 2 the triangle spans rows 176 to 304.
  RasterEdge* left = startingEdge(layer, 176, kEdgeALeft);
  RasterEdge* right = startingEdge(layer, 176, kEdgeARight);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  ASSERT_EQ(left->polygonA, right->polygonA);
  const RasterPolygon* face = left->polygonA;
  const float intensity = 1.2144f;
  expectColour(face->colour, {0.5f, 0.25f * intensity, 0.25f * 0.5f * intensity, 0.25f * 0.25f * intensity},
               "flat colour");
  EXPECT_EQ(face->colourCacheX, kColourCacheFlat);
  EXPECT_EQ(left->x, 81920.0f);
  EXPECT_EQ(left->depth, 1.0f);

  // Unlit (no light) the colour is the table entry; additive shapes are never lit.
  beginRenderFrame();
  SceneView* unlit = litView(node);
  unlit->light = nullptr;
  renderView(unlit);
  expectColour(startingEdge(gRenderArena.layerList, 176, kEdgeALeft)->polygonA->colour, {0.5f, 0.25f, 0.25f, 0.25f},
               "unlit");
  beginRenderFrame();
  node->shape->shapeFlags = kShapeFlatMesh | kShapeAdditive;
  renderView(litView(node));
  expectColour(startingEdge(gRenderArena.layerList, 176, kEdgeALeft)->polygonA->colour, {1.0f, 0.25f, 0.25f, 0.25f},
               "additive");
}

TEST_F(RenderedSceneTest, ASmoothMeshIsLitPerVertexNormal) {
  // d = 1 (I = 1.393) at the top vertex, d = 0.8 (I = 1.2144) at the lower right one, and d < 0
  // (counted as 0, I = 0.5) at the lower left one.
  const float normals[3][3] = {{0.0f, 0.6f, -0.8f}, {0.0f, 0.0f, -1.0f}, {0.0f, -1.0f, 0.0f}};
  renderView(litView(meshNode(triangle(normals), kShapeSmoothMesh)));
  const RenderLayer* layer = gRenderArena.layerList;
  ASSERT_NE(layer, nullptr);
  RasterEdge* left = startingEdge(layer, 208, kEdgeALeftColour);
  RasterEdge* right = startingEdge(layer, 208, kEdgeARightColour);
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  auto lit = [](float intensity) {
    return std::vector<float>{0.5f, 0.25f * intensity, 0.125f * intensity, 0.0625f * intensity};
  };
  const std::vector<float> top = lit(1.393f), lowerRight = lit(1.2144f), lowerLeft = lit(0.5f);
  // The top vertex lies exactly on row 208: both edges start with its colour and step towards
  // their lower vertex over 64 rows.
  for (int c = 0; c < 4; ++c) {
    EXPECT_NEAR(left->colour[c], top[c], 1e-6f) << c;
    EXPECT_NEAR(right->colour[c], top[c], 1e-6f) << c;
    EXPECT_NEAR(right->dColour[c], (lowerRight[c] - top[c]) / 64.0f, 1e-7f) << c;
    EXPECT_NEAR(left->dColour[c], (lowerLeft[c] - top[c]) / 64.0f, 1e-7f) << c;
  }
  EXPECT_EQ(left->polygonA->colourCacheX, kColourCacheStale);
  EXPECT_EQ(right->stepLink, &layer->pendingEdges[kStepXColour]);
}

TEST_F(RenderedSceneTest, AMeshPassingThroughTheCameraPlane) {
  // A perspective triangle with a child moves from in front of the eye through it: while a
  // vertex is at or behind the eye the node and its child are skipped; just in front of it the
  // rows are huge and still land within the layer.
  const float normals[3][3] = {};
  MeshGeometry* mesh = triangle(normals);
  SceneNode* node = meshNode(mesh, kShapeFlatMesh | kShapeTwoSided);
  SceneNode* child = meshNode(mesh, kShapeFlatMesh | kShapeTwoSided);
  child->z = 5.0f;
  node->firstChild = child;
  SceneView* view = litView(node, 50.0f);
  for (float z : {50.0f, 1.0f, 1e-3f, 1e-20f, 1e-38f, 0.0f, -1e-20f, -1.0f, -50.0f}) {
    SCOPED_TRACE(testing::Message() << "z " << z);
    beginRenderFrame();
    node->z = z;
    renderView(view);
    const RenderLayer* layer = gRenderArena.layerList;
    ASSERT_NE(layer, nullptr);
    int edges = 0;
    for (int32_t r = 0; r < layer->bandCount; ++r)
      for (BandEvent* e = layer->bandEvents[r]; e; e = e->next)
        for (RasterEdge* edge = e->startEdges; edge; edge = edge->xNext) ++edges;
    if (z > 0.0f) {
      EXPECT_GT(eventCount(layer), 0);
    } else {
      EXPECT_EQ(edges, 0);  // skipped together with its child
      EXPECT_EQ(eventCount(layer), 0);
    }
    EXPECT_FALSE(gRenderArena.overflow);
    EXPECT_TRUE(guardsIntact());
  }
}

TEST_F(RenderedSceneTest, AnOverflowingSceneRendersWhatFitsAndWritesNothingOutside) {
  const float normals[3][3] = {};
  MeshGeometry* mesh = triangle(normals);
  SceneNode* shared = meshNode(mesh, kShapeSmoothMesh);
  // Enough triangles, each a node sharing one shape, to fill the record area several times over.
  const size_t perTriangle = 2 * roundToArenaStep(sizeof(RasterPolygon)) + 2 * roundToArenaStep(kRasterEdgeColourBytes);
  const size_t count = 3 * (kRenderArenaSize - kScratchSize) / perTriangle;
  std::vector<SceneNode> many(count);
  for (size_t i = 0; i < count; ++i) {
    initSceneNode(&many[i], kTransformTranslate);
    many[i].shape = shared->shape;
    many[i].next = i + 1 < count ? &many[i + 1] : nullptr;
  }
  SceneView* before = litView(shared);
  SceneView* huge = litView(&many[0]);
  SceneView* after = litView(shared);
  for (int frame = 0; frame < 2; ++frame) {
    beginRenderFrame();
    renderView(before);
    EXPECT_FALSE(gRenderArena.overflow);
    renderView(huge);
    EXPECT_TRUE(gRenderArena.overflow);
    renderView(after);
    const RenderLayer* third = gRenderArena.layerList;
    ASSERT_NE(third, nullptr);
    ASSERT_NE(third->next, nullptr);
    ASSERT_NE(third->next->next, nullptr);
    EXPECT_EQ(third->next->next->next, nullptr);
    EXPECT_EQ(eventCount(third), 2);  // top vertex and the merged bottom pair
    EXPECT_EQ(eventCount(third->next), 0);
    EXPECT_EQ(eventCount(third->next->next), 2);
    EXPECT_LE(gRenderArena.arenaCursor, reinterpret_cast<uintptr_t>(gRenderArena.scratchBase));
    EXPECT_TRUE(guardsIntact());
  }
}

}  // namespace
}  // namespace mb
