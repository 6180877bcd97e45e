#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/math_tables.h"
#include "render/arena.h"
#include "render/geometry.h"
#include "render/renderer.h"
#include "tests/test_support.h"

namespace mb {
namespace {

constexpr BinaryAngle kQuarterTurn = 0x40000000u;
constexpr float kTableTolerance = 2.5e-4f;  // table sines of a quarter turn lie within 2e-4 of 0 and 1

// What one emitter call saw.
struct Emission {
  const Shape* shape;
  NodeGeometry node;
  std::vector<float> materials;
  bool lit;
  ViewGeometry view;
};

std::vector<Emission> gEmissions;
EmitResult gMeshResult = kEmitContinue;
size_t gEdgesPerShape = 0;  // edges each recorded mesh puts into the arena

EmitResult record(const ShapeContext& c) {
  Emission e{c.shape, *c.node, std::vector<float>(c.materials, c.materials + 4 * c.materialCount), c.lit, *c.view};
  gEmissions.push_back(e);
  // Behave like an emitter: fill records completely, hang them on an event, stop on a full arena.
  RasterEdge* previous = nullptr;
  for (size_t i = 0; i < gEdgesPerShape; ++i) {
    auto* edge = static_cast<RasterEdge*>(allocRenderRecord(kRasterEdgeColourBytes));
    if (!edge) return kEmitOverflow;
    std::memset(edge, 0x5A, kRasterEdgeColourBytes);
    edge->xNext = previous;
    previous = edge;
  }
  if (gEdgesPerShape && !pushBandEvent(c.view->layer, 1, previous, nullptr)) return kEmitOverflow;
  if (!allocScratch(1000)) return kEmitOverflow;
  return gMeshResult;
}
EmitResult recordParticles(const ShapeContext& c) {
  record(c);
  return kEmitContinue;
}
const ShapeEmitters kRecording = {record, record, recordParticles};

// Reports a point behind the eye for one chosen shape.
const Shape* gSkipShape = nullptr;
EmitResult recordAndSkip(const ShapeContext& c) {
  record(c);
  return c.shape == gSkipShape ? kEmitSkipSubtree : kEmitContinue;
}

class RenderViewTest : public ::testing::Test {
 protected:
  static constexpr size_t kGuard = 4096;
  static constexpr uint8_t kPattern = 0xA5;
  void SetUp() override {
    initMathTables(0);
    buffer.assign(kRenderArenaSize + 2 * kGuard, kPattern);
    initRenderer(buffer.data() + kGuard, kRenderArenaSize);
    viewport(640, 480);
    beginRenderFrame();
    setShapeEmitters(&kRecording);
    gEmissions.clear();
    gMeshResult = kEmitContinue;
    gEdgesPerShape = 0;
    container = allocNodeCreate();
    geometry = newMeshGeometry(container, 1, 0, 0, 0);
    materials = newMaterialList(container, 1);
    materials->entry(0) = newMaterial(container, 0.0f, 1.0f, 1.0f, 1.0f);
  }
  void TearDown() override {
    setShapeEmitters(nullptr);
    allocNodeFree(container);
  }
  static void viewport(int32_t w, int32_t h) { setViewportForPicture(w, h); }
  SceneView* view(float projection = 0.0f) {
    SceneView* v = newSceneView(container);
    v->projectionDistance = projection;
    return v;
  }
  // A node with a drawn shape of kind (a mesh kind unless told).
  SceneNode* node(int32_t transform = kTransformTranslate, uint32_t shapeFlags = kShapeFlatMesh) {
    SceneNode* n = newShapeNode(container, transform);
    n->shape->shapeFlags = shapeFlags;
    n->shape->geometry = geometry;
    n->shape->materials = materials;
    return n;
  }
  static void addChild(SceneNode* parent, SceneNode* child) {
    SceneNode** link = &parent->firstChild;
    while (*link) link = &(*link)->next;
    *link = child;
  }
  const Emission* emissionOf(const SceneNode* n) const {
    for (const Emission& e : gEmissions)
      if (e.shape == n->shape) return &e;
    return nullptr;
  }
  bool guardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (buffer[i] != kPattern || buffer[buffer.size() - 1 - i] != kPattern) return false;
    return true;
  }
  std::vector<uint8_t> buffer;
  AllocNode* container = nullptr;
  MeshGeometry* geometry = nullptr;
  MaterialList* materials = nullptr;
};

void expectVector(const float* actual, std::initializer_list<float> expected, float tolerance, const char* what) {
  int i = 0;
  for (float e : expected) {
    EXPECT_NEAR(actual[i], e, tolerance) << what << " [" << i << "]";
    ++i;
  }
}

TEST_F(RenderViewTest, EachViewWithRootsMakesOneLayerInFront) {
  SceneView* empty = view();
  renderView(empty);  // no roots: no layer
  renderView(nullptr);
  EXPECT_EQ(gRenderArena.layerList, nullptr);

  struct Case {
    int32_t height;
    float sampleStep;
    int32_t bandCount;
  };
  const Case cases[] = {{480, 1.0f, 481}, {480, 2.0f, 241}, {480, 0.5f, 961}, {600, 0.25f, 2401}, {7, 3.0f, 3}};
  RenderLayer* previous = nullptr;
  for (const Case& c : cases) {
    viewport(640, c.height);
    SceneView* v = view();
    v->sampleStep = c.sampleStep;
    v->roots = newSceneNode(container);  // culled nodes still make a layer
    renderView(v);
    RenderLayer* layer = gRenderArena.layerList;
    ASSERT_NE(layer, previous);
    EXPECT_EQ(layer->next, previous);
    EXPECT_EQ(layer->sampleStep, c.sampleStep);
    EXPECT_EQ(layer->bandCount, c.bandCount) << c.height << " / " << c.sampleStep;
    for (int32_t r = 0; r < layer->bandCount; ++r) ASSERT_EQ(layer->bandEvents[r], nullptr) << r;
    EXPECT_EQ(layer->bandCursor, layer->bandEvents);
    EXPECT_EQ(layer->rowAccumulator, 0.0f);
    EXPECT_EQ(layer->sentinel.code, kEdgeSentinel);
    EXPECT_EQ(layer->sentinel.x, -FLT_MAX);
    EXPECT_EQ(layer->sentinel.xBits, kLeftBorderBits);
    for (int i = 0; i < kSteppingClassCount; ++i) EXPECT_EQ(layer->pendingEdges[i], nullptr);
    previous = layer;
  }
  // A view without usable sample rows makes no layer.
  SceneView* broken = view();
  broken->roots = newSceneNode(container);
  for (float step : {0.0f, -1.0f, NAN, 1e-30f}) {
    broken->sampleStep = step;
    renderView(broken);
    EXPECT_EQ(gRenderArena.layerList, previous) << step;
  }
}

TEST_F(RenderViewTest, RootFramesOfPerspectiveAndOrthographicViews) {
  SceneView v{};
  v.sampleStep = 1.0f;
  v.flags = kViewCameraValid | kViewRotationValid | kViewFadeValid;
  setViewCamera(&v, 1.0f, 2.0f, -10.0f);
  const float rotation[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // row-major
  std::memcpy(v.rotation, rotation, sizeof rotation);
  v.fade = 0.25f;

  TransformFrame root;
  v.projectionDistance = 0.0f;  // orthographic: camera and rotation are ignored
  rootTransformFrame(v, &root);
  expectVector(root.translation, {0, 0, 1}, 0, "ortho translation");
  EXPECT_FALSE(root.hasMatrix);
  EXPECT_EQ(root.opacity, 0.25f);
  EXPECT_EQ(root.lightScale, 1.0f);

  v.projectionDistance = 50.0f;
  rootTransformFrame(v, &root);
  expectVector(root.translation, {-1, -2, 10}, 0, "camera");
  EXPECT_TRUE(root.hasMatrix);
  expectVector(root.matrix, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 0, "rotation by columns");

  v.flags = 0;
  rootTransformFrame(v, &root);
  expectVector(root.translation, {0, 0, 0}, 0, "no camera");
  EXPECT_FALSE(root.hasMatrix);
  EXPECT_EQ(root.opacity, 1.0f);
}

TEST_F(RenderViewTest, TransformKindsComposeAsSpecified) {
  // Parent frame: at (10, 20, 30), rotated a quarter turn about z and scaled by 2.
  TransformFrame parent{};
  parent.translation[0] = 10;
  parent.translation[1] = 20;
  parent.translation[2] = 30;
  parent.hasMatrix = true;
  const float quarterZTimes2[9] = {0, 2, 0, -2, 0, 0, 0, 0, 2};
  std::memcpy(parent.matrix, quarterZTimes2, sizeof parent.matrix);
  parent.lightScale = 0.5f;
  parent.opacity = 0.5f;

  SceneNode n;
  initSceneNode(&n, kTransformTranslate);
  n.x = 1;
  n.y = 2;
  n.z = 3;
  n.opacity = 0.5f;
  struct Case {
    int32_t kind;
    BinaryAngle ax, ay, az;
    float scale;
    bool hasMatrix;
    std::initializer_list<float> matrix;
    float lightScale;
  };
  const Case cases[] = {
      // 0: the parent's rotation and scale stay.
      {0, 0, 0, 0, 1.0f, true, {0, 2, 0, -2, 0, 0, 0, 0, 2}, 0.5f},
      // 1: then a quarter turn about z: columns (0,1,0) and (-1,0,0) mapped by the parent.
      {1, 0, 0, kQuarterTurn, 1.0f, true, {-2, 0, 0, 0, -2, 0, 0, 0, 2}, 0.5f},
      // 2: Rz(90) * Ry(0) * Rx(90) has columns (0,1,0), (0,0,1), (1,0,0).
      {2, kQuarterTurn, 0, kQuarterTurn, 1.0f, true, {-2, 0, 0, 0, 0, 2, 0, 2, 0}, 0.5f},
      // 3: axis-aligned again; only the own scale applies, the light scale keeps the parent's.
      {3, 0, 0, 0, 1.0f, false, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.5f},
      {3, 0, 0, 0, 4.0f, true, {4, 0, 0, 0, 4, 0, 0, 0, 4}, 0.125f},
      // A scale multiplies all nine entries and divides the light scale.
      {0, 0, 0, 0, 0.5f, true, {0, 1, 0, -1, 0, 0, 0, 0, 1}, 1.0f},
  };
  for (const Case& c : cases) {
    n.transformKind = c.kind;
    n.angleX = c.ax;
    n.angleY = c.ay;
    n.angleZ = c.az;
    n.scale = c.scale;
    NodeGeometry out;
    composeNodeGeometry(parent, n, &out);
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " scale " << c.scale);
    // Every kind is placed by the parent: (10, 20, 30) + 2 * Rz(90) * (1, 2, 3).
    expectVector(out.position, {6, 22, 36}, 0, "position");
    EXPECT_EQ(out.hasMatrix, c.hasMatrix);
    expectVector(out.matrix, c.matrix, 2 * kTableTolerance, "matrix");
    EXPECT_EQ(out.lightScale, c.lightScale);
    EXPECT_EQ(out.opacity, 0.25f);
  }

  // Rotate z, y, x applies x first: with x and y a quarter turn, (1,0,0) -> (0,0,-1) and
  // (0,1,0) -> (1,0,0).
  TransformFrame plain{};
  plain.lightScale = plain.opacity = 1.0f;
  n.transformKind = kTransformRotateZYX;
  n.angleX = n.angleY = kQuarterTurn;
  n.angleZ = 0;
  n.scale = 1.0f;
  NodeGeometry out;
  composeNodeGeometry(plain, n, &out);
  expectVector(out.position, {1, 2, 3}, 0, "unrotated parent");
  float p[3];
  NodeGeometry at0 = out;
  at0.position[0] = at0.position[1] = at0.position[2] = 0;
  transformPoint(at0, 1, 0, 0, p);
  expectVector(p, {0, 0, -1}, 2 * kTableTolerance, "x axis");
  transformPoint(at0, 0, 1, 0, p);
  expectVector(p, {1, 0, 0}, 2 * kTableTolerance, "y axis");
}

TEST_F(RenderViewTest, TheWalkPlacesNodesThroughTheTree) {
  // Orthographic view: root (kind 1, quarter turn, scale 2) at (5, 0, 0); its child of kind 0 at
  // (1, 0, 0); the child's child of kind 3 at (0, 1, 0) with a grandchild at (1, 0, 0).
  SceneView* v = view();
  SceneNode* root = node(kTransformRotateZ);
  root->x = 5;
  root->angleZ = kQuarterTurn;
  root->scale = 2.0f;
  SceneNode* child = node();
  child->x = 1;
  SceneNode* aligned = node(kTransformTranslateAligned);
  aligned->y = 1;
  SceneNode* leaf = node();
  leaf->x = 1;
  v->roots = root;
  addChild(root, child);
  addChild(child, aligned);
  addChild(aligned, leaf);
  renderView(v);
  ASSERT_EQ(gEmissions.size(), 4u);
  EXPECT_EQ(gEmissions[0].shape, root->shape);  // depth first, pre-order
  EXPECT_EQ(gEmissions[3].shape, leaf->shape);
  expectVector(emissionOf(root)->node.position, {5, 0, 1}, 0, "root");
  expectVector(emissionOf(child)->node.position, {5, 2, 1}, 4 * kTableTolerance, "child");
  expectVector(emissionOf(aligned)->node.position, {3, 2, 1}, 4 * kTableTolerance, "aligned");
  expectVector(emissionOf(leaf)->node.position, {4, 2, 1}, 4 * kTableTolerance, "leaf");
  EXPECT_EQ(emissionOf(leaf)->node.lightScale, 0.5f);  // kind 3 keeps the inherited light scale
  EXPECT_EQ(gEmissions[0].view.layer, gRenderArena.layerList);
}

TEST_F(RenderViewTest, OpacityFadeAndSkippedSubtrees) {
  SceneView* v = view();
  SceneNode* hidden = node();
  hidden->opacity = 0.0f;
  SceneNode* underHidden = node();  // opacity 1, still hidden with its parent
  addChild(hidden, underHidden);
  SceneNode* skipping = node();  // its emitter reports a point behind the eye
  SceneNode* underSkipping = node();
  addChild(skipping, underSkipping);
  SceneNode* particles = node(kTransformTranslate, kShapeParticleDiscs);
  SceneNode* underParticles = node();  // never visited
  addChild(particles, underParticles);
  SceneNode* group = newSceneNode(container);  // no shape: only passes its transform on
  group->x = 7;
  SceneNode* underGroup = node();
  addChild(group, underGroup);
  SceneNode* noGeometry = node();
  noGeometry->shape->geometry = nullptr;
  SceneNode* underNoGeometry = node();
  addChild(noGeometry, underNoGeometry);
  SceneNode* last = node();
  v->roots = hidden;
  hidden->next = skipping;
  skipping->next = particles;
  particles->next = group;
  group->next = noGeometry;
  noGeometry->next = last;
  setViewFade(v, 0.0f);  // a fade of 0 hides nothing from the walk

  gSkipShape = skipping->shape;
  const ShapeEmitters emitters = {recordAndSkip, recordAndSkip, recordParticles};
  setShapeEmitters(&emitters);
  renderView(v);
  std::vector<const Shape*> seen;
  for (const Emission& e : gEmissions) seen.push_back(e.shape);
  const std::vector<const Shape*> expected = {skipping->shape, particles->shape, underGroup->shape,
                                              underNoGeometry->shape, last->shape};
  EXPECT_EQ(seen, expected);
  // Fade 0 gives coverage 0: transmittance 1 and no colour.
  for (const Emission& e : gEmissions) {
    EXPECT_EQ(e.node.opacity, 0.0f);
    expectVector(e.materials.data(), {1, 0, 0, 0}, 0, "fade 0");
  }
  expectVector(emissionOf(underGroup)->node.position, {7, 0, 1}, 0, "under the group");
}

TEST_F(RenderViewTest, UnknownKindsAreHandledSafely) {
  // A transform kind outside 0-3 is placed like kind 0; a shape kind outside 0-6 draws nothing
  // and its children are still visited.
  SceneView* v = view();
  SceneNode* odd = node(7);
  odd->x = 2;
  odd->shape->shapeFlags = 9;
  SceneNode* child = node();
  child->x = 1;
  addChild(odd, child);
  v->roots = odd;
  renderView(v);
  ASSERT_EQ(gEmissions.size(), 1u);
  EXPECT_EQ(gEmissions[0].shape, child->shape);
  expectVector(gEmissions[0].node.position, {3, 0, 1}, 0, "child");
  EXPECT_TRUE(gEmissions[0].node.hasMatrix);
}

TEST_F(RenderViewTest, DeepTreesStopAtTwentyFrames) {
  SceneView* v = view();
  SceneNode* parent = nullptr;
  std::vector<SceneNode*> chain;
  for (int level = 0; level < 25; ++level) {
    SceneNode* n = node();
    n->x = 1;
    if (parent)
      addChild(parent, n);
    else
      v->roots = n;
    chain.push_back(n);
    parent = n;
  }
  SceneNode* sibling = node();
  chain[0]->next = sibling;
  renderView(v);
  ASSERT_EQ(gEmissions.size(), 21u);  // 20 levels of the chain, then the root's sibling
  EXPECT_EQ(gEmissions[19].shape, chain[19]->shape);
  expectVector(gEmissions[19].node.position, {20, 0, 1}, 0, "level 20");
  EXPECT_EQ(gEmissions[20].shape, sibling->shape);
}

TEST_F(RenderViewTest, MaterialTablesGiveTransmittanceAndPremultipliedColour) {
  SceneView* v = view();
  MaterialList* list = newMaterialList(container, 3);
  list->entry(0) = newMaterial(container, 0.25f, 1.0f, 0.5f, 0.25f);
  list->entry(1) = newMaterial(container, 1.0f, 1.0f, 1.0f, 1.0f);  // invisible
  // entry 2 stays null: drawn as invisible instead of read through a null pointer
  SceneNode* plain = node();
  plain->shape->materials = list;
  plain->opacity = 0.5f;
  SceneNode* additive = node(kTransformTranslate, kShapeFlatMesh | kShapeAdditive);
  additive->shape->materials = list;
  SceneNode* emptyList = node();
  emptyList->shape->materials = newMaterialList(container, 0);
  SceneNode* noList = node();
  noList->shape->materials = nullptr;
  v->roots = plain;
  plain->next = additive;
  additive->next = emptyList;
  emptyList->next = noList;
  v->light = newMaterial(container, 0, 1, 1, 1);
  renderView(v);
  ASSERT_EQ(gEmissions.size(), 2u);  // shapes without materials draw nothing
  // A = (1 - 0.25) * 0.5 = 0.375.
  expectVector(gEmissions[0].materials.data(), {0.625f, 0.375f, 0.1875f, 0.09375f}, 0, "plain");
  expectVector(gEmissions[0].materials.data() + 4, {1, 0, 0, 0}, 0, "transparent");
  expectVector(gEmissions[0].materials.data() + 8, {1, 0, 0, 0}, 0, "null entry");
  EXPECT_TRUE(gEmissions[0].lit);
  // Additive: transmittance 1 and never lit.
  expectVector(gEmissions[1].materials.data(), {1, 0.75f, 0.375f, 0.1875f}, 0, "additive");
  EXPECT_FALSE(gEmissions[1].lit);

  ShapeContext context{};
  context.materials = gEmissions[0].materials.data();
  context.materialCount = 3;
  EXPECT_EQ(materialEntry(context, 0), context.materials);
  expectVector(materialEntry(context, 3), {1, 0, 0, 0}, 0, "outside the table");
  expectVector(materialEntry(context, -1), {1, 0, 0, 0}, 0, "negative index");
}

// Lit colours as the mesh emitters take them: the material-table entry times the light factor of
// the transformed normal (vertex normals for smooth meshes, plane normals for flat ones).
TEST_F(RenderViewTest, LightingOfSmoothAndFlatMeshes) {
  SceneView* v = view();
  normalize3(v->lightDirection, 0.0f, 3.0f, -4.0f);             // (0, 0.6, -0.8)
  v->light = newMaterial(container, 0.75f, 1.0f, 0.5f, 0.25f);  // its transparency is not used
  MaterialList* grey = newMaterialList(container, 1);
  grey->entry(0) = newMaterial(container, 0.0f, 0.5f, 0.5f, 0.5f);

  // Flat: a plane normal (0, 0, -1) under a node scaled by 2: n' = (0, 0, -2), d = 1.6,
  // I = 0.5 * 1.6 * 0.893 + 0.5 = 1.2144.
  SceneNode* flat = node(kTransformTranslate, kShapeFlatMesh);
  flat->shape->materials = grey;
  flat->scale = 2.0f;
  // Smooth: vertex normals under a quarter turn about z. (0.6, 0, -0.8) turns into the light:
  // d = 1, I = 1.393; (0, 0, 1) faces away: d < 0 counts as 0, I = 0.5.
  SceneNode* smooth = node(kTransformRotateZ, kShapeSmoothMesh);
  smooth->shape->materials = grey;
  smooth->angleZ = kQuarterTurn;
  v->roots = flat;
  flat->next = smooth;
  renderView(v);
  ASSERT_EQ(gEmissions.size(), 2u);

  struct Case {
    const Emission* emission;
    float nx, ny, nz;
    float r, g, b;
  };
  const Case cases[] = {
      {&gEmissions[0], 0.0f, 0.0f, -1.0f, 0.5f * 1.2144f, 0.5f * 0.6072f, 0.5f * 0.3036f},
      {&gEmissions[1], 0.6f, 0.0f, -0.8f, 0.5f * 1.393f, 0.5f * 0.6965f, 0.5f * 0.34825f},
      {&gEmissions[1], 0.0f, 0.0f, 1.0f, 0.25f, 0.125f, 0.0625f},
  };
  for (const Case& c : cases) {
    const Emission& e = *c.emission;
    ASSERT_TRUE(e.lit);
    float n[3], factor[3];
    transformNormal(e.node, c.nx, c.ny, c.nz, n);
    lightFactor(e.view, e.node, n, factor);
    const float* m = e.materials.data();
    EXPECT_EQ(m[0], 0.0f);  // opaque: transmittance 0, unchanged by light
    expectVector(m + 1, {0.5f, 0.5f, 0.5f}, 0, "material");
    const float lit[3] = {m[1] * factor[0], m[2] * factor[1], m[3] * factor[2]};
    expectVector(lit, {c.r, c.g, c.b}, 1e-4f, "lit colour");
  }
  EXPECT_EQ(0.893f, 0.893000006675720214843750f);

  // The light direction turns with the view's rotation (row-major): a quarter turn about z.
  const float rotation[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(v->rotation, rotation, sizeof rotation);
  v->flags |= kViewRotationValid;
  ViewGeometry g;
  initViewGeometry(*v, &g);
  expectVector(g.light, {-0.6f, 0.0f, -0.8f}, 0, "rotated light");
  expectVector(g.lightColour, {1.0f, 0.5f, 0.25f}, 0, "light colour");
}

TEST_F(RenderViewTest, ProjectionRowsAndOutcodes) {
  SceneView* v = view();
  ViewGeometry g;
  initViewGeometry(*v, &g);
  g.bandCount = 481;
  g.bandLimit = 481.0f;
  EXPECT_EQ(g.rowScale, -6.4f);
  EXPECT_EQ(g.rowCentre, 240.0f);
  EXPECT_EQ(g.rowLimit, 480.0f);

  struct RowCase {
    float y;
    int32_t row;
    float offset;
  };
  const RowCase rows[] = {
      {5.0f, 5, 0.0f},       {4.5f, 5, 0.5f},     {0.0f, 0, 0.0f},     {-0.25f, 0, 0.25f},
      {479.75f, 480, 0.25f}, {480.5f, 481, 0.5f}, {481.0f, 481, 0.0f}, {1e30f, 481, 0.0f},
      {INFINITY, 481, 0},    {NAN, 481, 0.0f},    {-1e30f, 0, 1e30f},
  };
  for (const RowCase& c : rows) {
    int32_t row;
    float offset;
    rowOf(g, c.y, &row, &offset);
    EXPECT_EQ(row, c.row) << c.y;
    EXPECT_EQ(offset, c.offset) << c.y;
  }

  // Orthographic: depth is the view-space z (which includes the root frame's 1.0).
  ScreenVertex s;
  const float origin[3] = {0, 0, 1};
  ASSERT_TRUE(projectPoint(g, origin, &s));
  EXPECT_EQ(s.x, 81920.0f);
  EXPECT_EQ(s.y, 240.0f);
  EXPECT_EQ(s.depth, 1.0f);
  EXPECT_EQ(s.row, 240);
  EXPECT_EQ(s.startEdges, nullptr);
  EXPECT_EQ(s.unionLink, nullptr);
  const float corner[3] = {-50, 37.5f, 0};
  ASSERT_TRUE(projectPoint(g, corner, &s));
  EXPECT_EQ(s.x, 0.0f);
  EXPECT_EQ(s.y, 0.0f);
  EXPECT_EQ(outcodeOf(g, s), 0u);

  struct OutCase {
    float x, y;
    uint32_t code;
  };
  const OutCase outcodes[] = {{-0.5f, 10, 1},  {163840, 10, 0x10},    {100, -0.1f, 0x100}, {100, 480, 0x1000},
                              {-1, -1, 0x101}, {163840, 480, 0x1010}, {163839, 479.9f, 0}};
  for (const OutCase& c : outcodes) {
    s.x = c.x;
    s.y = c.y;
    EXPECT_EQ(outcodeOf(g, s), c.code) << c.x << ", " << c.y;
  }

  // Perspective: q = (1 / Z) * f scales X and Y and is the depth.
  v->projectionDistance = 20.0f;
  initViewGeometry(*v, &g);
  g.bandCount = 481;
  g.bandLimit = 481.0f;
  const float p[3] = {5, 5, 40};
  ASSERT_TRUE(projectPoint(g, p, &s));
  EXPECT_EQ(s.depth, 0.5f);
  EXPECT_EQ(s.x, 2.5f * 1638.4f + 81920.0f);
  EXPECT_EQ(s.y, 2.5f * -6.4f + 240.0f);
  EXPECT_EQ(s.row, 224);
}

TEST_F(RenderViewTest, APointThroughTheCameraPlaneNeverGivesAWildRow) {
  SceneView* v = view(30.0f);
  ViewGeometry g;
  initViewGeometry(*v, &g);
  g.bandCount = 481;
  g.bandLimit = 481.0f;
  // A point falls from in front of the eye through the eye plane to behind it; x and y stay off
  // centre so that the projection grows without bound.
  for (float z : {10.0f, 1.0f, 1e-3f, 1e-10f, 1e-30f, 1e-38f, 1e-45f, 0.0f, -0.0f, -1e-45f, -1.0f}) {
    for (float y : {-3.0f, 0.0f, 3.0f}) {
      const float point[3] = {2.0f, y, z};
      ScreenVertex s;
      std::memset(&s, 0x77, sizeof s);
      const bool inFront = projectPoint(g, point, &s);
      SCOPED_TRACE(testing::Message() << "z " << z << " y " << y);
      EXPECT_EQ(inFront, z > 0.0f);
      if (!inFront) {
        EXPECT_EQ(s.row, 0x77777777);  // untouched
        continue;
      }
      EXPECT_GE(s.row, 0);
      EXPECT_LE(s.row, 481);
      const int32_t bits = xBitsOf(s.x);
      EXPECT_GE(bits, std::bit_cast<int32_t>(-4194304.0f + kXBitsBias));
      EXPECT_LE(bits, std::bit_cast<int32_t>(4194303.5f + kXBitsBias));
    }
  }
  // x-bits keep their order for far and non-finite positions.
  EXPECT_EQ(xBitsOf(0.0f), kLeftBorderBits);
  EXPECT_EQ(xBitsOf(256.0f), kLeftBorderBits + 256);
  EXPECT_LT(xBitsOf(-1e30f), xBitsOf(-5.0f));
  EXPECT_LT(xBitsOf(5.0f), xBitsOf(INFINITY));
  EXPECT_EQ(xBitsOf(NAN), xBitsOf(-INFINITY));

  // Through renderView: the mesh emitter's verdict for such a point skips the node and its
  // subtree, and the next sibling is still drawn.
  SceneNode* nearEye = node();
  nearEye->z = -30.0f;
  SceneNode* child = node();
  addChild(nearEye, child);
  SceneNode* sibling = node();
  nearEye->next = sibling;
  v->roots = nearEye;
  struct Verdict {
    static EmitResult emit(const ShapeContext& c) {
      record(c);
      ScreenVertex s;
      return projectPoint(*c.view, c.node->position, &s) ? kEmitContinue : kEmitSkipSubtree;
    }
  };
  const ShapeEmitters emitters = {Verdict::emit, Verdict::emit, recordParticles};
  setShapeEmitters(&emitters);
  renderView(v);
  ASSERT_EQ(gEmissions.size(), 2u);
  EXPECT_EQ(gEmissions[0].shape, nearEye->shape);
  EXPECT_EQ(gEmissions[1].shape, sibling->shape);
}

TEST_F(RenderViewTest, ViewsThatOverflowTheArenaLoseTheirGeometryAndNothingIsWrittenOutside) {
  // Each mesh puts 1000 colour edges and one event into the arena; the middle view holds more
  // meshes than the arena can take, the views around it fit.
  gEdgesPerShape = 1000;
  const size_t perShape = gEdgesPerShape * roundToArenaStep(kRasterEdgeColourBytes);
  const size_t recordArea = kRenderArenaSize - kScratchSize;
  auto makeView = [&](size_t meshes) {
    SceneView* v = view();
    SceneNode** link = &v->roots;
    for (size_t i = 0; i < meshes; ++i) {
      *link = node();
      link = &(*link)->next;
    }
    return v;
  };
  SceneView* small = makeView(2);
  SceneView* huge = makeView(recordArea / perShape + 5);
  SceneView* after = makeView(2);
  for (int frame = 0; frame < 2; ++frame) {
    beginRenderFrame();
    gEmissions.clear();
    renderView(small);
    renderView(huge);
    EXPECT_TRUE(gRenderArena.overflow);
    renderView(after);
    RenderLayer* third = gRenderArena.layerList;
    ASSERT_NE(third, nullptr);
    RenderLayer* second = third->next;
    ASSERT_NE(second, nullptr);
    RenderLayer* first = second->next;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->next, nullptr);
    // What fits is there: two events (one per mesh) at row 1 of the first and the last view.
    for (RenderLayer* kept : {first, third}) {
      int events = 0;
      for (BandEvent* e = kept->bandEvents[1]; e; e = e->next) ++events;
      EXPECT_EQ(events, 2);
    }
    // The view that did not fit keeps an empty layer.
    for (int32_t r = 0; r < second->bandCount; ++r) ASSERT_EQ(second->bandEvents[r], nullptr) << r;
    EXPECT_LE(gRenderArena.arenaCursor, reinterpret_cast<uintptr_t>(gRenderArena.scratchBase));
    EXPECT_TRUE(guardsIntact());
  }

  // A frame whose very first view cannot even hold its layer makes no layer at all.
  beginRenderFrame();
  allocRenderRecord(recordArea - kArenaStep);
  renderView(small);
  EXPECT_EQ(gRenderArena.layerList, nullptr);
  EXPECT_TRUE(guardsIntact());
}

}  // namespace
}  // namespace mb
