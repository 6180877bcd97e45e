#include <set>
#include <vector>

#include "render/mesh_generators.h"
#include "render/outline.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "tests/render/raster_fixture.h"
#include "tests/test_support.h"

namespace mb {
namespace {

// A 100 x 75 pixel picture: one scene unit is one pixel, the origin at pixel (50, 37.5).
class PolygonsTest : public test::RasterFixture {
 protected:
  void SetUp() override {
    RasterFixture::SetUp();
    setViewport(1.0f, 1.0f, 100, 75);
    root_ = allocNodeCreate();
    view_ = newSceneView(root_);
    node_ = newShapeNode(root_, kTransformTranslate);
    view_->roots = node_;
    materials_ = newMaterialList(root_, 6);
    for (int32_t i = 0; i < 6; ++i)
      materials_->entry(i) = newMaterial(root_, 0.0f, 0.125f * static_cast<float>(i + 1), 0.5f, 0.25f);
    node_->shape->materials = materials_;
  }
  void TearDown() override { allocNodeFree(root_); }

  void draw(uint32_t flags, void* geometry) {
    node_->shape->shapeFlags = flags;
    node_->shape->geometry = geometry;
    beginRenderFrame();
    renderView(view_);
    ASSERT_NE(gRenderArena.layerList, nullptr);
  }
  RenderLayer* layer() const { return gRenderArena.layerList; }

  // Every edge of the layer's events, in row order, and every polygon they bound.
  std::vector<RasterEdge*> edges() const {
    std::vector<RasterEdge*> out;
    for (int32_t row = 0; row < layer()->bandCount; ++row)
      for (BandEvent* e = layer()->bandEvents[row]; e; e = e->next)
        for (RasterEdge* edge = e->startEdges; edge; edge = edge->xNext) out.push_back(edge);
    return out;
  }
  std::set<RasterPolygon*> polygons() const {
    std::set<RasterPolygon*> out;
    for (RasterEdge* e : edges()) {
      out.insert(e->polygonA);
      if (e->polygonB) out.insert(e->polygonB);
    }
    return out;
  }
  // The layer's colour on the pixel row through scene y = 0.5 (sample row 37).
  std::vector<test::RasterFixture::Piece> middleRow() {
    startRaster();
    Row row;
    for (int i = 0; i <= 37; ++i) row = rasterRow();
    return pieces(row);
  }

  AllocNode* root_ = nullptr;
  SceneView* view_ = nullptr;
  SceneNode* node_ = nullptr;
  MaterialList* materials_ = nullptr;
};

// The colour the material table gives material i at full opacity.
void expectMaterialColour(const RasterPolygon* p, int32_t i, float light = 1.0f) {
  EXPECT_EQ(p->colourCacheX, kColourCacheFlat);
  EXPECT_EQ(p->colour[0], 0.0f);
  EXPECT_FLOAT_EQ(p->colour[1], 0.125f * static_cast<float>(i + 1) * light);
  EXPECT_FLOAT_EQ(p->colour[2], 0.5f * light);
  EXPECT_FLOAT_EQ(p->colour[3], 0.25f * light);
}

MeshGeometry* colouredBox(AllocNode* root) {
  MeshGeometry* box = buildBoxMesh(root, 20.0f, 20.0f, 20.0f);
  for (int32_t f = 0; f < 6; ++f) box->faces[f].materialIndex = f;
  return box;
}

// Seen straight on, a box shows its front face only: its left and right sides become edges with
// the front face's colour and depth; the horizontal and front-to-back edges merge away.
TEST_F(PolygonsTest, BoxSeenStraightOn) {
  struct Case {
    const char* name;
    float projectionDistance, z;
    float depth;  // of the front face
    SteppingClass stepClass;
  };
  const Case cases[] = {
      {"orthographic", 0.0f, 0.0f, -9.0f, kStepX},                // depth z + 1 at the front (z = -10)
      {"perspective", 50.0f, 50.0f, 50.0f / 40.0f, kStepXDepth},  // f / Z with the front at Z = 40
  };
  for (const Case& c : cases) {
    view_->projectionDistance = c.projectionDistance;
    node_->z = c.z;
    draw(kShapeFlatMesh, colouredBox(root_));
    const auto all = edges();
    ASSERT_EQ(all.size(), 2u) << c.name;
    const float half = c.projectionDistance != 0.0f ? 10.0f * 50.0f / 40.0f : 10.0f;
    for (RasterEdge* e : all) {
      const bool left = e->code == kEdgeALeft;
      EXPECT_TRUE(left || e->code == kEdgeARight) << c.name;
      EXPECT_EQ(e->x, (50.0f + (left ? -half : half)) * 256.0f) << c.name;
      EXPECT_FLOAT_EQ(e->depth, c.depth) << c.name;
      EXPECT_EQ(e->polygonB, nullptr);
      EXPECT_EQ(e->stepLink, &layer()->pendingEdges[c.stepClass]) << c.name;
      expectMaterialColour(e->polygonA, 0);
      EXPECT_GT(e->polygonA->facing, 0.0f);
    }
    EXPECT_EQ(all[0]->polygonA, all[1]->polygonA);
    // Both start on the row of the top, in one event (the front face's top corners merged).
    int events = 0;
    for (int32_t row = 0; row < layer()->bandCount; ++row)
      for (BandEvent* e = layer()->bandEvents[row]; e; e = e->next) ++events;
    EXPECT_EQ(events, 2) << c.name << ": one where both start, one where both end";
  }
}

// Turned, a box shows three faces: each in its own colour, shared edges with both faces
// (kEdgeARightBLeft, the walk passing from face to face), the silhouette with one.
TEST_F(PolygonsTest, TurnedBoxShowsThreeFaces) {
  node_->transformKind = kTransformRotateZYX;
  node_->angleY = 0x16000000u;  // about 31 degrees
  node_->angleX = 0x0C000000u;  // about 17 degrees
  draw(kShapeFlatMesh, colouredBox(root_));
  const auto polys = polygons();
  ASSERT_EQ(polys.size(), 3u);
  std::set<int32_t> colours;
  for (RasterPolygon* p : polys) {
    EXPECT_EQ(p->listNext, p);
    EXPECT_GT(p->facing, 0.0f);
    colours.insert(static_cast<int32_t>(p->colour[1] / 0.125f + 0.5f) - 1);
  }
  EXPECT_EQ(colours.size(), 3u);
  int shared = 0;
  for (RasterEdge* e : edges()) {
    if (e->polygonB) {
      EXPECT_EQ(e->code, kEdgeARightBLeft);
      ++shared;
    } else {
      EXPECT_TRUE(e->code == kEdgeALeft || e->code == kEdgeARight);
    }
  }
  EXPECT_GE(shared, 1);
  // On the middle row the faces tile one stretch without gaps: no background inside it.
  const auto row = middleRow();
  int covered = 0;
  for (const auto& p : row) covered += p.colour[0] == 0.0f;
  EXPECT_GE(covered, 2);
  EXPECT_EQ(row.front().colour[0], 1.0f);
  EXPECT_EQ(row.back().colour[0], 1.0f);
}

// One row per row of the mesh edge-code table: a single edge running down the screen, with the
// face on its right (faceA, seen first) and on its left (faceB) absent, front or back.
TEST_F(PolygonsTest, MeshEdgeCodeTable) {
  enum Side { kAbsent, kFront, kBack };
  struct Case {
    Side first, second;
    EdgeCode code;
    bool aIsFirst;
    bool hasB;
  };
  const Case cases[] = {
      {kAbsent, kFront, kEdgeALeft, false, false},    {kAbsent, kBack, kEdgeARight, false, false},
      {kBack, kAbsent, kEdgeALeft, true, false},      {kFront, kAbsent, kEdgeARight, true, false},
      {kBack, kFront, kEdgeALeftBLeft, false, true},  {kBack, kBack, kEdgeARightBLeft, false, true},
      {kFront, kFront, kEdgeARightBLeft, true, true}, {kFront, kBack, kEdgeARightBRight, true, true},
  };
  for (bool smooth : {false, true}) {
    for (bool runsDown : {true, false}) {
      for (const Case& c : cases) {
        MeshGeometry* mesh = newMeshGeometry(root_, 2, 1, 2, 2);
        mesh->vertices[0].y = runsDown ? 10.0f : -10.0f;
        mesh->vertices[1].y = runsDown ? -10.0f : 10.0f;
        auto faceFor = [&](Side side, int32_t face) {
          if (side == kAbsent) return -1;
          mesh->faces[face].planeIndex = face;
          mesh->faces[face].materialIndex = face;
          mesh->planes[face].normalZ = side == kFront ? -1.0f : 1.0f;
          return face;
        };
        // The face seen first is faceA's when the edge runs down, faceB's when it runs up.
        const int32_t firstFace = faceFor(c.first, 0);
        const int32_t secondFace = faceFor(c.second, 1);
        mesh->edges[0] = MeshEdge{0, 1, runsDown ? firstFace : secondFace, runsDown ? secondFace : firstFace};
        draw((smooth ? kShapeSmoothMesh : kShapeFlatMesh) | kShapeTwoSided, mesh);
        const auto all = edges();
        ASSERT_EQ(all.size(), 1u);
        RasterEdge* e = all[0];
        EXPECT_EQ(e->code, c.code + (smooth ? kEdgeColourOffset : 0)) << c.first << c.second;
        RasterPolygon* a = e->polygonA;
        RasterPolygon* b = e->polygonB;
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(b != nullptr, c.hasB);
        EXPECT_EQ(a->facing > 0.0f, (c.aIsFirst ? c.first : c.second) == kFront);
        if (b) {
          EXPECT_EQ(b->facing > 0.0f, (c.aIsFirst ? c.second : c.first) == kFront);
        }
        if (!smooth) {  // face i has material i: the colour tells which face a polygon is
          EXPECT_FLOAT_EQ(a->colour[1], c.aIsFirst ? 0.125f : 0.25f);
          if (b) {
            EXPECT_FLOAT_EQ(b->colour[1], c.aIsFirst ? 0.25f : 0.125f);
          }
        }
      }
    }
  }
}

// A one-sided square seen from behind draws nothing; two-sided, it is drawn with the codes
// mirrored, so that it still opens at its left edge on the screen.
TEST_F(PolygonsTest, BackFacesOnlyWhenTwoSided) {
  node_->transformKind = kTransformRotateZYX;
  node_->angleY = 0x80000000u;  // half a turn: the square's front faces away
  MeshGeometry* square = buildRectMesh(root_, 20.0f, 20.0f);
  draw(kShapeFlatMesh, square);
  EXPECT_TRUE(edges().empty());
  draw(kShapeFlatMesh | kShapeTwoSided, square);
  const auto all = edges();
  ASSERT_EQ(all.size(), 2u);
  for (RasterEdge* e : all) {
    EXPECT_LT(e->polygonA->facing, 0.0f);
    EXPECT_EQ(e->code, e->x < 50.0f * 256.0f ? kEdgeALeft : kEdgeARight);
  }
  startRaster();
  Row row;
  for (int i = 0; i <= 37; ++i) row = rasterRow();
  EXPECT_EQ(colourAt(row, 50 * 256)[0], 0.0f);
}

// A smooth mesh carries colour on its edges (the colour-variant codes) and a lit flat mesh its
// plane's light factor.
TEST_F(PolygonsTest, SmoothAndLitMeshes) {
  draw(kShapeSmoothMesh, colouredBox(root_));
  for (RasterEdge* e : edges()) {
    EXPECT_TRUE(e->code == kEdgeALeftColour || e->code == kEdgeARightColour);
    EXPECT_EQ(e->stepLink, &layer()->pendingEdges[kStepXColour]);
    EXPECT_FLOAT_EQ(e->colour[1], 0.125f);  // the vertices' material 0
    EXPECT_EQ(e->dColour[1], 0.0f);
  }
  Material* light = newMaterial(root_, 0.0f, 1.0f, 1.0f, 1.0f);
  view_->light = light;
  normalize3(view_->lightDirection, 0.0f, 0.0f, -1.0f);  // towards the viewer
  draw(kShapeFlatMesh, colouredBox(root_));
  ASSERT_FALSE(edges().empty());
  expectMaterialColour(edges()[0]->polygonA, 0, 0.893f + 0.5f);
}

// An outline with a hole: the outer contour runs clockwise, the hole counter-clockwise.
OutlineGeometry* squareWithHole(AllocNode* root) {
  AllocNode* node = newOutlineGeometry(root, 8, 8, 0, 1.0f);
  const float outer[4][2] = {{-20, -20}, {-20, 20}, {20, 20}, {20, -20}};
  const float hole[4][2] = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
  for (const auto& p : outer) addOutlinePoint(node, p[0], p[1]);
  for (const auto& p : hole) addOutlinePoint(node, p[0], p[1]);
  for (int k = 0; k < 4; ++k) {
    setOutlineLine(node, k, k, (k + 1) % 4);
    setOutlineLine(node, 4 + k, 4 + k, 4 + (k + 1) % 4);
  }
  return outlineOf(node);
}

TEST_F(PolygonsTest, OutlineWithAHole) {
  draw(kShapeFilledOutline, squareWithHole(root_));
  const auto all = edges();
  ASSERT_EQ(all.size(), 4u);  // the horizontal sides merge away
  for (RasterEdge* e : all) {
    const float px = e->x / 256.0f;
    const bool outerOrHoleRight = px == 30.0f || px == 60.0f;
    EXPECT_EQ(e->code, outerOrHoleRight ? kEdgeOutlineLeft : kEdgeOutlineRight) << "edge at " << px;
    EXPECT_EQ(e->depth, 1.0f);
    EXPECT_EQ(e->polygonB, nullptr);
  }
  ASSERT_EQ(polygons().size(), 1u);
  expectMaterialColour(*polygons().begin(), 0);
  const auto row = middleRow();
  const int32_t lengths[] = {30 * 256, 10 * 256, 20 * 256, 10 * 256, 30 * 256};
  const bool filled[] = {false, true, false, true, false};
  ASSERT_EQ(row.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(row[i].length, lengths[i]) << i;
    EXPECT_EQ(row[i].colour[0], filled[i] ? 0.0f : 1.0f) << i;
  }
}

// The help panel's rounded rectangle: its corner curves are flattened, and a row through the
// middle is covered exactly between its straight sides.
TEST_F(PolygonsTest, RoundedRectangleFillsBetweenItsSides) {
  draw(kShapeFilledOutline, buildRoundedRectOutline(root_, 50.0f, 48.0f, 2.0f));
  EXPECT_GT(edges().size(), 6u);  // the two sides and pieces of the corners
  const auto row = middleRow();
  ASSERT_EQ(row.size(), 3u);
  EXPECT_EQ(row[0].length, 25 * 256);
  EXPECT_EQ(row[1].length, 50 * 256);
  EXPECT_EQ(row[1].colour[0], 0.0f);
  EXPECT_EQ(row[2].length, 25 * 256);
}

AllocNode* triangleWithCurve(AllocNode* root, float controlX, float controlY) {
  AllocNode* node = newOutlineGeometry(root, 4, 2, 1, 1.0f);
  const int32_t a = addOutlinePoint(node, -10.0f, -10.0f);
  const int32_t b = addOutlinePoint(node, 0.0f, 10.0f);
  const int32_t c = addOutlinePoint(node, 10.0f, -10.0f);
  const int32_t k = addOutlinePoint(node, controlX, controlY);
  setOutlineLine(node, 0, a, b);
  setOutlineCurve(node, 0, b, k, c);
  setOutlineLine(node, 1, c, a);
  return node;
}

TEST_F(PolygonsTest, CurveFlattening) {
  // A control point on the chord: one straight edge.
  draw(kShapeFilledOutline, outlineOf(triangleWithCurve(root_, 5.0f, 0.0f)));
  EXPECT_EQ(edges().size(), 2u);
  // Bulging out: several pieces, each joined to the next, all toggling the one polygon.
  draw(kShapeFilledOutline, outlineOf(triangleWithCurve(root_, 15.0f, 5.0f)));
  const auto pieces = edges();
  EXPECT_GT(pieces.size(), 4u);
  for (RasterEdge* e : pieces) EXPECT_EQ(e->code, e->x < 50.0f * 256.0f ? kEdgeOutlineLeft : kEdgeOutlineRight);
}

// A curve far larger than the picture splits until its pieces are flat or the scratch area is
// full: the pending pieces never exceed the stack, and nothing is written outside the arena.
TEST_F(PolygonsTest, HugeCurveStaysWithinTheArena) {
  for (float size : {1e4f, 1e6f, 1e9f, 1e30f}) {
    AllocNode* node = newOutlineGeometry(root_, 4, 2, 1, 1.0f);
    const int32_t a = addOutlinePoint(node, -1.0f, -1.0f);
    const int32_t b = addOutlinePoint(node, -1.0f, 1.0f);
    const int32_t c = addOutlinePoint(node, 1.0f, -1.0f);
    const int32_t k = addOutlinePoint(node, size, 0.5f);
    setOutlineLine(node, 0, a, b);
    setOutlineCurve(node, 0, b, k, c);
    setOutlineLine(node, 1, c, a);
    draw(kShapeFilledOutline, outlineOf(node));
    EXPECT_LE(reinterpret_cast<uint8_t*>(gRenderArena.scratchCursor), arena_.data() + arena_.size());
    EXPECT_LE(gRenderArena.arenaCursor, reinterpret_cast<uintptr_t>(gRenderArena.scratchBase));
    if (gRenderArena.overflow) {
      EXPECT_TRUE(edges().empty()) << size << ": the view's geometry is dropped";
    }
    startRaster();
    for (int i = 0; i < 75; ++i) rasterRow();
  }
}

// An outline none of whose points lies in the picture draws nothing, even where its edges cross it.
TEST_F(PolygonsTest, OutlineWithNoPointInThePictureDrawsNothing) {
  AllocNode* node = newOutlineGeometry(root_, 3, 3, 0, 1.0f);
  addOutlinePoint(node, -60.0f, 0.0f);   // left of the picture
  addOutlinePoint(node, 40.0f, 50.0f);   // above it
  addOutlinePoint(node, 40.0f, -50.0f);  // below it
  for (int k = 0; k < 3; ++k) setOutlineLine(node, k, k, (k + 1) % 3);
  draw(kShapeFilledOutline, outlineOf(node));
  EXPECT_TRUE(edges().empty());
  node_->x = 20.0f;  // now (-40, 0) lies in it
  draw(kShapeFilledOutline, outlineOf(node));
  EXPECT_EQ(edges().size(), 3u);
}

// A malformed outline (an edge index past the points) draws nothing instead of reading past them.
TEST_F(PolygonsTest, OutlineWithABadIndexDrawsNothing) {
  AllocNode* node = triangleWithCurve(root_, 15.0f, 5.0f);
  outlineOf(node)->lines[1].endPoint = 4;
  draw(kShapeFilledOutline, outlineOf(node));
  EXPECT_TRUE(edges().empty());
}

// Vertices on one sample row merge: y = 4.5 and y = 5.0 both have row 5, and the edges at either
// start in one event.
TEST_F(PolygonsTest, VerticesOnOneRowMerge) {
  AllocNode* node = newOutlineGeometry(root_, 3, 3, 0, 1.0f);
  addOutlinePoint(node, -10.0f, 33.0f);  // y = 4.5
  addOutlinePoint(node, 10.0f, 32.5f);   // y = 5.0
  addOutlinePoint(node, 0.0f, 28.5f);    // y = 9.0
  setOutlineLine(node, 0, 0, 1);
  setOutlineLine(node, 1, 1, 2);
  setOutlineLine(node, 2, 2, 0);
  draw(kShapeFilledOutline, outlineOf(node));
  BandEvent* event = layer()->bandEvents[5];
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->next, nullptr);
  ASSERT_NE(event->startEdges, nullptr);
  ASSERT_NE(event->startEdges->xNext, nullptr);
  EXPECT_EQ(event->startEdges->xNext->xNext, nullptr);
  EXPECT_EQ(edges().size(), 2u);
}

}  // namespace
}  // namespace mb

namespace mb {
namespace {

// Adds a clockwise square from x0 to x1, y -20 to 20 as four lines of node's outline.
void addSquare(AllocNode* node, int32_t firstLine, float x0, float x1) {
  const float corners[4][2] = {{x0, -20.0f}, {x0, 20.0f}, {x1, 20.0f}, {x1, -20.0f}};
  int32_t index[4];
  for (int k = 0; k < 4; ++k) index[k] = addOutlinePoint(node, corners[k][0], corners[k][1]);
  for (int k = 0; k < 4; ++k) setOutlineLine(node, firstLine + k, index[k], index[(k + 1) % 4]);
}

// Overlapping squares through the whole path from outline to row: as two contours of one outline
// they toggle (only the stretch up to the second contour's left side is filled); as two outlines
// each is filled, and on equal depth the one opened later lies in front.
TEST_F(PolygonsTest, RowThroughOverlappingOutlines) {
  AllocNode* both = newOutlineGeometry(root_, 8, 8, 0, 1.0f);
  addSquare(both, 0, -30.0f, 10.0f);  // pixels 20 to 60
  addSquare(both, 4, -10.0f, 30.0f);  // pixels 40 to 80
  draw(kShapeFilledOutline, outlineOf(both));
  {
    const auto row = middleRow();
    const float transmittance[] = {1, 0, 1, 1, 1};
    ASSERT_EQ(row.size(), 5u);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(row[i].length, 20 * 256) << i;
      EXPECT_EQ(row[i].colour[0], transmittance[i]) << i;
    }
  }
  AllocNode* left = newOutlineGeometry(root_, 4, 4, 0, 1.0f);
  AllocNode* right = newOutlineGeometry(root_, 4, 4, 0, 1.0f);
  addSquare(left, 0, -30.0f, 10.0f);
  addSquare(right, 0, -10.0f, 30.0f);
  SceneNode* second = newShapeNode(root_, kTransformTranslate);
  second->shape->shapeFlags = kShapeFilledOutline;
  second->shape->geometry = outlineOf(right);
  second->shape->materials = newMaterialList(root_, 1);
  second->shape->materials->entry(0) = newMaterial(root_, 0.0f, 0.75f, 0.0f, 0.0f);
  node_->next = second;
  draw(kShapeFilledOutline, outlineOf(left));
  const auto row = middleRow();
  const float red[] = {0.0f, 0.125f, 0.75f, 0.75f, 0.0f};
  const float transmittance[] = {1, 0, 0, 0, 1};
  ASSERT_EQ(row.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(row[i].length, 20 * 256) << i;
    EXPECT_EQ(row[i].colour[0], transmittance[i]) << i;
    EXPECT_FLOAT_EQ(row[i].colour[1], red[i]) << i;
  }
}

}  // namespace
}  // namespace mb

namespace mb {
namespace {

// A mesh edge with one face on both of its sides bounds nothing and is not emitted (as an edge of
// both sides of one polygon it would link that polygon into two lists at once).
TEST_F(PolygonsTest, EdgeWithOneFaceOnBothSidesIsSkipped) {
  MeshGeometry* mesh = newMeshGeometry(root_, 2, 1, 1, 1);
  mesh->vertices[0].y = 10.0f;
  mesh->vertices[1].y = -10.0f;
  mesh->faces[0].planeIndex = 0;
  mesh->planes[0].normalZ = -1.0f;
  mesh->edges[0] = MeshEdge{0, 1, 0, 0};
  draw(kShapeFlatMesh, mesh);
  EXPECT_TRUE(edges().empty());
}

}  // namespace
}  // namespace mb
