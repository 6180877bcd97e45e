// The scenes the six backgrounds build at create: views, nodes, shapes, meshes and materials.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/math_tables.h"
#include "base/text.h"
#include "engine/colours.h"
#include "render/scene.h"
#include "tests/visuals/background_fixture.h"
#include "visuals/class_table.h"
#include "visuals/common/band_background.h"
#include "visuals/common/band_background_internal.h"
#include "visuals/common/flat_background.h"
#include "visuals/common/flat_background_internal.h"
#include "visuals/common/gradient_background.h"
#include "visuals/common/gradient_background_internal.h"
#include "visuals/common/orbiting_diamonds_background.h"
#include "visuals/common/orbiting_diamonds_background_internal.h"
#include "visuals/common/orbiting_rings_background.h"
#include "visuals/common/orbiting_rings_background_internal.h"
#include "visuals/common/rotating_grid_background.h"
#include "visuals/common/rotating_grid_background_internal.h"

namespace mb::test {
namespace {

// The nodes of a root or child list in list order; every back link must point at its link.
std::vector<SceneNode*> listOf(SceneNode* const* head) {
  std::vector<SceneNode*> nodes;
  SceneNode* const* link = head;
  for (SceneNode* node = *head; node; node = node->next) {
    EXPECT_EQ(node->backLink, link);
    nodes.push_back(node);
    link = &node->next;
  }
  return nodes;
}

const MeshGeometry* meshOf(const SceneNode* node) { return static_cast<const MeshGeometry*>(node->shape->geometry); }

// Orthographic and unlit, as every background view is.
void expectPlainView(const SceneView* view) {
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->projectionDistance, 0.0f);
  EXPECT_EQ(view->light, nullptr);
  EXPECT_EQ(view->flags, 0u);
}

// A node holding the flat 100 x 75 rectangle in set 0 shade 0.
void expectBackdrop(const EngineContext& context, const SceneView* view) {
  expectPlainView(view);
  const std::vector<SceneNode*> roots = listOf(&view->roots);
  ASSERT_EQ(roots.size(), 1u);
  const SceneNode* node = roots[0];
  EXPECT_EQ(node->transformKind, kTransformTranslate);
  EXPECT_EQ(node->firstChild, nullptr);
  EXPECT_EQ(node->opacity, 1.0f);
  ASSERT_NE(node->shape, nullptr);
  EXPECT_EQ(node->shape->shapeFlags, static_cast<uint32_t>(kShapeFlatMesh));
  const MeshGeometry* mesh = meshOf(node);
  ASSERT_EQ(mesh->vertexCount, 4);
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(std::fabs(mesh->vertices[i].x), 50.0f);
    EXPECT_EQ(std::fabs(mesh->vertices[i].y), 37.5f);
  }
  for (int32_t f = 0; f < mesh->faceCount; ++f) EXPECT_EQ(mesh->faces[f].materialIndex, 0);
  ASSERT_EQ(node->shape->materials->materialCount, 1);
  EXPECT_EQ(animatorOf(context, node->shape->materials->entry(0)), (AnimatorRef{0, 0, 0}));
}

TEST_F(BackgroundTest, FlatBackgroundIsOneFlatRectangleOfShade0) {
  ClassInstance flat(flatBackgroundClass(), ctx());
  ASSERT_TRUE(flat.created());
  const FlatBackground* b = flat.as<FlatBackground>();
  EXPECT_EQ(b->context, ctx());
  ASSERT_NE(b->container, nullptr);
  expectBackdrop(*ctx(), b->view);
  EXPECT_EQ(b->view->roots, b->rectangle);
}

// Band and gradient: one smooth rectangle whose vertex colours run between shade 0 and shade 2.
TEST_F(BackgroundTest, BandAndGradientColourTheirVerticesByHeight) {
  struct Case {
    const char* name;
    const VisualClass* visualClass;
    int32_t vertexCount;
    // The expected shade of a vertex at (x, y).
    int32_t (*shadeAt)(float x, float y);
  };
  const Case cases[] = {
      {"band", bandBackgroundClass(), 6,
       [](float x, float y) { return y == 0.0f && std::fabs(x) == 50.0f ? 2
                                     : std::fabs(y) == 37.5f            ? 0
                                                                        : -1; }},
      {"gradient", gradientBackgroundClass(), 4,
       [](float x, float y) {
         return std::fabs(x) != 50.0f ? -1 : y == -37.5f ? 0 : y == 37.5f ? 2 : -1;
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClassInstance instance(k.visualClass, ctx());
    ASSERT_TRUE(instance.created());
    const BandBackground* b = instance.as<BandBackground>();  // the three rectangle records share a layout
    expectPlainView(b->view);
    const std::vector<SceneNode*> roots = listOf(&b->view->roots);
    ASSERT_EQ(roots.size(), 1u);
    ASSERT_EQ(roots[0], b->rectangle);
    EXPECT_EQ(b->rectangle->transformKind, kTransformTranslate);
    EXPECT_EQ(b->rectangle->shape->shapeFlags, static_cast<uint32_t>(kShapeSmoothMesh));
    const MaterialList* list = b->rectangle->shape->materials;
    ASSERT_EQ(list->materialCount, 2);
    EXPECT_EQ(animatorOf(*ctx(), list->entry(0)), (AnimatorRef{0, 0, 0}));
    EXPECT_EQ(animatorOf(*ctx(), list->entry(1)), (AnimatorRef{0, 2, 0}));
    const MeshGeometry* mesh = meshOf(b->rectangle);
    ASSERT_EQ(mesh->vertexCount, k.vertexCount);
    for (int32_t i = 0; i < mesh->vertexCount; ++i) {
      const MeshVertex& v = mesh->vertices[i];
      const int32_t shade = k.shadeAt(v.x, v.y);
      ASSERT_NE(shade, -1) << "vertex " << i << " at " << v.x << ", " << v.y;
      EXPECT_EQ(animatorOf(*ctx(), list->entry(v.materialIndex)).shade, shade) << "vertex " << i;
    }
  }
}

TEST_F(BackgroundTest, OrbitingDiamondsShareOneTurnedDiamondInTenGroups) {
  ClassInstance instance(orbitingDiamondsBackgroundClass(), ctx());
  ASSERT_TRUE(instance.created());
  const OrbitingDiamondsBackground* b = instance.as<OrbitingDiamondsBackground>();
  expectBackdrop(*ctx(), b->backdropView);
  expectPlainView(b->diamondView);
  const std::vector<SceneNode*> groups = listOf(&b->diamondView->roots);
  ASSERT_EQ(groups.size(), 10u);
  const SceneNode* first = b->groups[0]->firstChild;
  ASSERT_NE(first, nullptr);
  for (int32_t i = 0; i < kDiamondOrbitCount; ++i) {
    SCOPED_TRACE(i);
    const SceneNode* group = b->groups[i];
    EXPECT_EQ(groups[9 - i], group);  // linked at the head in orbit order
    EXPECT_EQ(group->transformKind, kTransformTranslate);
    EXPECT_EQ(group->shape, nullptr);
    const std::vector<SceneNode*> children = listOf(&b->groups[i]->firstChild);
    ASSERT_EQ(children.size(), 1u);
    const SceneNode* diamond = children[0];
    EXPECT_EQ(diamond->transformKind, kTransformTranslate);
    EXPECT_EQ(diamond->shape->shapeFlags, static_cast<uint32_t>(kShapeFlatMesh));
    EXPECT_EQ(diamond->x, 1.2f);
    EXPECT_EQ(diamond->y, 0.0f);
    EXPECT_EQ(diamond->z, -1.0f);
    EXPECT_EQ(diamond->opacity, 0.4f);
    EXPECT_EQ(diamond->shape->geometry, first->shape->geometry);
    EXPECT_EQ(diamond->shape->materials, first->shape->materials);
  }
  const MaterialList* list = first->shape->materials;
  ASSERT_EQ(list->materialCount, 1);
  EXPECT_EQ(animatorOf(*ctx(), list->entry(0)), (AnimatorRef{0, 1, 0}));
  // The 100 x 50 rectangle turned 0.785 rad about z: its corners keep their distance from the
  // centre and lie at the turned angles.
  const MeshGeometry* mesh = meshOf(first);
  ASSERT_EQ(mesh->vertexCount, 4);
  const double c = std::cos(0.785), s = std::sin(0.785);
  for (int32_t i = 0; i < 4; ++i) {
    const MeshVertex& v = mesh->vertices[i];
    // Turn back and find a corner of the unturned rectangle.
    const double x = c * v.x + s * v.y, y = -s * v.x + c * v.y;
    EXPECT_NEAR(std::fabs(x), 50.0, 1e-4) << i;
    EXPECT_NEAR(std::fabs(y), 25.0, 1e-4) << i;
  }
}

TEST_F(BackgroundTest, RotatingGridHasSixteenRandomMaterialsDrawnInOrder) {
  // The same draws replayed: sixteen shade-1 variants, then entries 6, 9 (shade 0), 5, 10 (shade 2).
  reseed(99);
  AnimatorRef expected[16];
  for (AnimatorRef& ref : expected) ref = {0, 1, randomIndex(0, kColourVariants)};
  for (const auto& [entry, shade] : {std::pair{6, 0}, {9, 0}, {5, 2}, {10, 2}})
    expected[entry] = {0, shade, randomIndex(0, kColourVariants)};
  const float afterDraws = randomDraw();

  reseed(99);
  ClassInstance instance(rotatingGridBackgroundClass(), ctx());
  ASSERT_TRUE(instance.created());
  EXPECT_EQ(randomDraw(), afterDraws);  // create draws nothing else
  const RotatingGridBackground* b = instance.as<RotatingGridBackground>();
  EXPECT_EQ(b->angle, 0u);
  expectPlainView(b->view);
  const std::vector<SceneNode*> roots = listOf(&b->view->roots);
  ASSERT_EQ(roots.size(), 1u);
  ASSERT_EQ(roots[0], b->grid);
  EXPECT_EQ(b->grid->transformKind, kTransformRotateZ);
  EXPECT_EQ(b->grid->opacity, 0.5f);
  EXPECT_EQ(b->grid->shape->shapeFlags, static_cast<uint32_t>(kShapeSmoothMesh));
  const MeshGeometry* mesh = meshOf(b->grid);
  ASSERT_EQ(mesh->vertexCount, 16);
  const MaterialList* list = b->grid->shape->materials;
  ASSERT_EQ(list->materialCount, 16);
  for (int32_t k = 0; k < 16; ++k) {
    const MeshVertex& v = mesh->vertices[k];
    EXPECT_EQ(v.materialIndex, k);
    EXPECT_EQ(animatorOf(*ctx(), list->entry(k)), expected[k]) << k;
    // The border shows shade 1; of the inner four, one diagonal shade 2 and the other shade 0.
    const bool inner = std::fabs(v.x) == 25.0f && std::fabs(v.y) == 25.0f;
    const int32_t shade = !inner ? 1 : (v.x > 0) == (v.y > 0) ? 2 : 0;
    EXPECT_EQ(expected[k].shade, shade) << k << " at " << v.x << ", " << v.y;
  }
}

TEST_F(BackgroundTest, OrbitingRingsShareOneEllipticDoubleRingInFiveTurningGroups) {
  ClassInstance instance(orbitingRingsBackgroundClass(), ctx());
  ASSERT_TRUE(instance.created());
  const OrbitingRingsBackground* b = instance.as<OrbitingRingsBackground>();
  expectBackdrop(*ctx(), b->backdropView);
  expectPlainView(b->ringView);
  const std::vector<SceneNode*> groups = listOf(&b->ringView->roots);
  ASSERT_EQ(groups.size(), 5u);
  const SceneNode* first = b->groups[0]->firstChild;
  ASSERT_NE(first, nullptr);
  for (int32_t i = 0; i < kRingOrbitCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(groups[4 - i], b->groups[i]);
    EXPECT_EQ(b->groups[i]->transformKind, kTransformRotateZ);
    EXPECT_EQ(b->groups[i]->shape, nullptr);
    const std::vector<SceneNode*> children = listOf(&b->groups[i]->firstChild);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->shape->shapeFlags, static_cast<uint32_t>(kShapeSmoothMesh));
    EXPECT_EQ(children[0]->opacity, 0.3f);
    EXPECT_EQ(children[0]->shape->geometry, first->shape->geometry);
    EXPECT_EQ(children[0]->shape->materials, first->shape->materials);
  }
  const MaterialList* list = first->shape->materials;
  ASSERT_EQ(list->materialCount, 2);
  EXPECT_EQ(animatorOf(*ctx(), list->entry(0)), (AnimatorRef{0, 1, 0}));
  EXPECT_EQ(list->entry(1), fixedMaterial(0));
  EXPECT_EQ(list->entry(1)->transparency, 1.0f);  // fully transparent
  // Circles of 108 points: radius 121 and 120 solid (material 0), 100 transparent (material 1),
  // all squeezed to 0.7 in x.
  const MeshGeometry* mesh = meshOf(first);
  ASSERT_EQ(mesh->vertexCount, 3 * 108);
  const struct {
    double radius;
    int32_t material;
  } circles[3] = {{121.0, 0}, {120.0, 0}, {100.0, 1}};
  double widest = 0.0;
  for (int32_t i = 0; i < mesh->vertexCount; ++i) {
    const MeshVertex& v = mesh->vertices[i];
    const double x = v.x / 0.7;
    EXPECT_NEAR(std::sqrt(x * x + double{v.y} * v.y), circles[i / 108].radius, 1e-3) << i;
    EXPECT_EQ(v.materialIndex, circles[i / 108].material) << i;
    widest = std::fmax(widest, std::fabs(v.x));
  }
  EXPECT_NEAR(widest, 121.0 * 0.7, 1e-3);
}

}  // namespace
}  // namespace mb::test
