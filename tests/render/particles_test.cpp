#include <cmath>
#include <set>
#include <vector>

#include "base/math_tables.h"
#include "render/mesh_generators.h"
#include "render/renderer.h"
#include "render/scene.h"
#include "tests/render/raster_fixture.h"

namespace mb {
namespace {

// A 100 x 75 pixel picture, one scene unit per pixel, origin at pixel (50, 37.5): a particle at
// the origin with size 10 covers pixel rows 28 to 47 and x from 40 to 60 pixels.
class ParticlesTest : public test::RasterFixture {
 protected:
  static constexpr float kCentreX = 12800.0f;  // 1/256 pixel

  void SetUp() override {
    RasterFixture::SetUp();
    setViewport(1.0f, 1.0f, 100, 75);
    root_ = allocNodeCreate();
    view_ = newSceneView(root_);
    node_ = newShapeNode(root_, kTransformTranslate);
    view_->roots = node_;
    // 0 red, 1 fully transparent, 2 green, 3 blue, 4 half transparent white.
    materials_ = newMaterialList(root_, 5);
    materials_->entry(0) = newMaterial(root_, 0.0f, 1.0f, 0.0f, 0.0f);
    materials_->entry(1) = newMaterial(root_, 1.0f, 0.0f, 0.0f, 0.0f);
    materials_->entry(2) = newMaterial(root_, 0.0f, 0.0f, 1.0f, 0.0f);
    materials_->entry(3) = newMaterial(root_, 0.0f, 0.0f, 0.0f, 1.0f);
    materials_->entry(4) = newMaterial(root_, 0.5f, 1.0f, 1.0f, 1.0f);
    node_->shape->materials = materials_;
  }
  void TearDown() override { allocNodeFree(root_); }

  Particle& particle(int32_t i) { return particlesOf(array_)[i]; }

  // A particle array of count particles at the origin, size 10, material 0.
  void makeParticles(int32_t count) {
    array_ = newMeshGeometry(root_, count, 0, 0, 0);
    for (int32_t i = 0; i < count; ++i) particle(i) = Particle{0.0f, 0.0f, 0.0f, 10.0f, {0.0f}, 0.0f, 0};
  }

  void draw(int32_t kind) {
    node_->shape->shapeFlags = static_cast<uint32_t>(kind);
    node_->shape->geometry = array_;
    beginRenderFrame();
    renderView(view_);
    ASSERT_NE(gRenderArena.layerList, nullptr);
  }
  RenderLayer* layer() const { return gRenderArena.layerList; }

  // Every edge reachable from the layer's events (start chains through xNext, end chains through
  // endNext), and the polygons they bound.
  std::set<RasterEdge*> edges() const {
    std::set<RasterEdge*> out;
    for (int32_t row = 0; row < layer()->bandCount; ++row)
      for (BandEvent* e = layer()->bandEvents[row]; e; e = e->next) {
        for (RasterEdge* edge = e->startEdges; edge; edge = edge->xNext) out.insert(edge);
        for (RasterEdge* edge = e->endEdges; edge; edge = edge->endNext) out.insert(edge);
      }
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
  int32_t eventCount() const {
    int32_t n = 0;
    for (int32_t row = 0; row < layer()->bandCount; ++row)
      for (BandEvent* e = layer()->bandEvents[row]; e; e = e->next) ++n;
    return n;
  }
  // The first row with an event, -1 for none.
  int32_t firstEventRow() const {
    for (int32_t row = 0; row < layer()->bandCount; ++row)
      if (layer()->bandEvents[row]) return row;
    return -1;
  }
  RasterEdge* topLeftEdge() const { return layer()->bandEvents[firstEventRow()]->startEdges; }

  // Every output row's span list, top first.
  std::vector<std::vector<Piece>> rasterise() {
    startRaster();
    std::vector<std::vector<Piece>> rows;
    for (int32_t y = 0; y < 75; ++y) rows.push_back(pieces(rasterRow()));
    return rows;
  }

  // The covered part of a row: from the start of the first piece with transmittance below 1 to the
  // end of the last; {0, 0} when nothing covers it.
  struct Cover {
    int32_t x0;
    int32_t x1;
  };
  static Cover coverOf(const std::vector<Piece>& row) {
    Cover c{0, 0};
    int32_t x = 0;
    bool any = false;
    for (const Piece& p : row) {
      if (p.colour[0] < 0.999f) {
        if (!any) c.x0 = x;
        any = true;
        c.x1 = x + p.length;
      }
      x += p.length;
    }
    return c;
  }

  AllocNode* root_ = nullptr;
  SceneView* view_ = nullptr;
  SceneNode* node_ = nullptr;
  MaterialList* materials_ = nullptr;
  ParticleArray* array_ = nullptr;
};

// The half width of the disc sampled on row k of a disc whose first row is 28 (offset 0.5) and
// whose radius is 10 rows: the chord table at the row's fraction of the diameter.
float discHalfWidth(int32_t row) {
  const uint32_t step = turnsToAngle(0.05f);
  const uint32_t position = turnsToAngle(0.025f) + static_cast<uint32_t>(row - 28) * step;
  return halfChord(position) * 2560.0f;
}

TEST_F(ParticlesTest, SquaresAndDiscsCoverWhatTheirEdgesGive) {
  struct Case {
    int32_t kind;
    const char* name;
  };
  for (const Case k : {Case{kShapeParticleSquares, "squares"}, Case{kShapeParticleDiscs, "discs"}}) {
    SCOPED_TRACE(k.name);
    makeParticles(1);
    particle(0).transparency = 0.25f;  // the colour is scaled by 0.75, the transmittance kept
    draw(k.kind);
    EXPECT_EQ(edges().size(), 2u);
    const auto rows = rasterise();
    for (int32_t y = 0; y < 75; ++y) {
      const Cover c = coverOf(rows[y]);
      if (y < 28 || y >= 48) {
        EXPECT_EQ(c.x1, 0) << "row " << y;
        continue;
      }
      // Squares: the full side on every row. Discs: the chord of the row, which stays within
      // the table's resolution of the true circle through the row's top.
      const float w = k.kind == kShapeParticleSquares ? 2560.0f : discHalfWidth(y);
      EXPECT_EQ(c.x0, static_cast<int32_t>(std::lround(kCentreX - w))) << "row " << y;
      EXPECT_EQ(c.x1, static_cast<int32_t>(std::lround(kCentreX + w))) << "row " << y;
      if (k.kind == kShapeParticleDiscs) {
        const float f = 2.0f * (static_cast<float>(y) - 27.5f) / 20.0f - 1.0f;
        EXPECT_NEAR(w, 2560.0f * std::sqrt(1.0f - f * f), 2560.0f * 0.06f) << "row " << y;
      }
      int32_t x = 0;
      for (const Piece& p : rows[y]) {
        if (x >= c.x0 && x + p.length <= c.x1) {
          EXPECT_FLOAT_EQ(p.colour[0], 0.0f);
          EXPECT_FLOAT_EQ(p.colour[1], 0.75f);
          EXPECT_FLOAT_EQ(p.colour[2], 0.0f);
        }
        x += p.length;
      }
    }
  }
}

// The colour at x of a row's span list, with the pieces' linear change.
void colourAtX(const std::vector<RowSpan>& row, int32_t x, float out[4]) {
  for (const RowSpan& r : row) {
    if (x < r.length) {
      const float f = static_cast<float>(x) / static_cast<float>(r.length);
      for (int c = 0; c < 4; ++c) out[c] = r.leftColour[c] + (r.rightColour[c] - r.leftColour[c]) * f;
      return;
    }
    x -= r.length;
  }
  for (int c = 0; c < 4; ++c) out[c] = c == 0 ? 1.0f : 0.0f;
}

// Two-colour discs: each half shaded from the rim colour at its side to the centre line, whose
// colour runs from the rim at the top to the centre colour in the middle and back.
TEST_F(ParticlesTest, TwoColourDiscShadesFromRimToCentreLine) {
  makeParticles(1);
  draw(kShapeTwoColourDiscs);  // centre material 0 (opaque red), rim material 1 (transparent)
  EXPECT_EQ(polygons().size(), 2u);
  EXPECT_EQ(edges().size(), 4u);  // rim left and right, upper and lower centre line
  startRaster();
  for (int32_t y = 0; y < 75; ++y) {
    const Row list = rasterRow();
    if (y < 28 || y >= 48) {
      EXPECT_EQ(coverOf(pieces(list)).x1, 0) << "row " << y;
      continue;
    }
    // The centre line's share of the centre colour: 0.1 per row from 0.05 on the first row to
    // 0.95 on row 37, then back down by 0.1 per row from row 38 (offset 0.5 below the middle).
    const float share =
        y <= 37 ? 0.05f + 0.1f * static_cast<float>(y - 28) : 1.0f - 0.1f * static_cast<float>(y - 38) - 0.05f;
    float c[4];
    colourAtX(list, static_cast<int32_t>(kCentreX), c);
    EXPECT_NEAR(c[1], share, 1e-4f) << "row " << y;
    EXPECT_NEAR(c[0], 1.0f - share, 1e-4f) << "row " << y;
    // Halfway out to the rim, half of that.
    const float w = discHalfWidth(y);
    colourAtX(list, static_cast<int32_t>(kCentreX - w / 2.0f), c);
    EXPECT_NEAR(c[1], share / 2.0f, 0.01f) << "row " << y;
    colourAtX(list, static_cast<int32_t>(kCentreX + w / 2.0f), c);
    EXPECT_NEAR(c[1], share / 2.0f, 0.01f) << "row " << y;
  }
}

// Ring discs: an inner disc in its own flat colour inside a ring shaded from the ring colour at
// the inner edge to the rim colour outside.
TEST_F(ParticlesTest, RingDiscHasAFlatInnerDiscInsideItsRing) {
  makeParticles(1);
  particle(0).innerRadius = 5.0f;
  particle(0).materialIndex = 2;  // inner green (2), ring blue (3), rim half transparent white (4)
  draw(kShapeRingDiscs);
  EXPECT_EQ(polygons().size(), 3u);
  EXPECT_EQ(edges().size(), 6u);
  // Rows 33 to 42 cross the inner disc (radius 5 from row 32.5): flat green in its middle.
  startRaster();
  for (int32_t y = 0; y < 75; ++y) {
    const Row list = rasterRow();
    EXPECT_EQ(coverOf(pieces(list)).x1 != 0, y >= 28 && y < 48) << "row " << y;
    float c[4];
    colourAtX(list, static_cast<int32_t>(kCentreX), c);
    if (y >= 33 && y < 43) {
      EXPECT_FLOAT_EQ(c[0], 0.0f) << "row " << y;
      EXPECT_FLOAT_EQ(c[2], 1.0f) << "row " << y;
      EXPECT_FLOAT_EQ(c[3], 0.0f) << "row " << y;
    } else if (y >= 28 && y < 33) {
      // Above the inner disc the centre line runs from the rim's half-transparent white towards
      // the ring's blue over the ring's 5 rows, from offset 0.5 on the first row.
      const float share = 0.2f * (static_cast<float>(y) - 27.5f);
      EXPECT_NEAR(c[0], 0.5f - 0.5f * share, 1e-5f) << "row " << y;
      EXPECT_NEAR(c[2], 0.5f - 0.5f * share, 1e-5f) << "row " << y;
      EXPECT_NEAR(c[3], 0.5f + 0.5f * share, 1e-5f) << "row " << y;
    }
  }
}

// Which edges a particle gets and whether its left edge is stepped, by size and place.
TEST_F(ParticlesTest, RowsAndBordersDecideWhatIsEmitted) {
  struct Case {
    const char* what;
    int32_t kind;
    float x, y, size;
    size_t edges;
    bool stepped;
  };
  const Case cases[] = {
      {"top and bottom on one sample row", kShapeParticleDiscs, 0.0f, 0.2f, 0.2f, 0, false},
      {"disc two rows tall", kShapeParticleDiscs, 0.0f, 0.5f, 1.0f, 2, true},
      {"disc one row tall", kShapeParticleDiscs, 0.0f, 0.5f, 0.5f, 2, false},
      {"square many rows tall", kShapeParticleSquares, 0.0f, 0.0f, 10.0f, 2, false},
      {"entirely right of the picture", kShapeParticleSquares, 55.0f, 0.0f, 5.0f, 0, false},
      {"overlapping the right border", kShapeParticleSquares, 54.9f, 0.0f, 5.0f, 2, false},
      {"entirely left of the picture", kShapeParticleDiscs, -55.01f, 0.0f, 5.0f, 0, false},
      {"entirely below the picture", kShapeParticleDiscs, 0.0f, -48.0f, 10.0f, 0, false},
      {"crossing the top border", kShapeParticleDiscs, 0.0f, 40.0f, 10.0f, 2, true},
      {"far above the picture", kShapeParticleDiscs, 0.0f, 1e30f, 10.0f, 0, false},
      {"larger than the picture", kShapeParticleDiscs, 0.0f, 0.0f, 1e30f, 2, true},
      {"at no number", kShapeParticleDiscs, std::nanf(""), std::nanf(""), 10.0f, 0, false},
      {"of no size", kShapeParticleSquares, 0.0f, 0.0f, std::nanf(""), 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    makeParticles(1);
    particle(0).x = k.x;
    particle(0).y = k.y;
    particle(0).size = k.size;
    draw(k.kind);
    ASSERT_EQ(edges().size(), k.edges);
    if (k.edges == 0) continue;
    RasterEdge* left = topLeftEdge();
    EXPECT_EQ(left->xNext, left->endNext);  // the partner
    EXPECT_EQ(left->stepLink, k.stepped ? &layer()->pendingEdges[kStepDisc] : nullptr);
    EXPECT_EQ(left->xNext->stepLink, nullptr);
  }
}

TEST_F(ParticlesTest, SkippedParticlesLeaveTheOthersOfTheArray) {
  // Perspective from z = -100: particle 1 lies behind the eye, particle 2 has no material.
  view_->projectionDistance = 100.0f;
  setViewCamera(view_, 0.0f, 0.0f, -100.0f);
  makeParticles(3);
  particle(0).y = 10.0f;
  particle(1).z = -150.0f;
  particle(2).materialIndex = -1;
  draw(kShapeParticleSquares);
  EXPECT_EQ(edges().size(), 2u);
  EXPECT_EQ(eventCount(), 2);
  // Size 10 at distance 100 and f 100: radius 10 rows around y = 10, so rows 18 to 37.
  EXPECT_EQ(firstEventRow(), 18);
  EXPECT_FLOAT_EQ(topLeftEdge()->depth, 1.0f);  // q = f / Z
}

TEST_F(ParticlesTest, ChildrenOfAParticleNodeAreNotDrawn) {
  makeParticles(1);
  SceneNode* child = newShapeNode(root_, kTransformTranslate);
  child->shape->shapeFlags = kShapeFlatMesh;
  child->shape->geometry = buildRectMesh(root_, 80.0f, 60.0f);
  child->shape->materials = materials_;
  node_->firstChild = child;
  draw(kShapeParticleSquares);
  EXPECT_EQ(edges().size(), 2u);
  node_->shape = nullptr;  // without the particles, the child is drawn
  beginRenderFrame();
  renderView(view_);
  EXPECT_GT(edges().size(), 0u);
}

// Ring discs whose inner disc has no row of its own, and inner radii outside [0, size].
TEST_F(ParticlesTest, RingDiscInnerDiscCollapsesOrIsHeldWithinTheRing) {
  struct Case {
    const char* what;
    float inner;
    size_t polygons;
    size_t edges;
  };
  const Case cases[] = {
      {"inner disc on no row", 0.01f, 2, 4},  // two halves joined by the centre-line edges
      {"no inner radius", 0.0f, 2, 4},
      {"negative inner radius", -3.0f, 2, 4},  // held at 0
      {"inner radius as large as the ring", 10.0f, 3, 4},
      {"inner radius beyond the ring", 25.0f, 3, 4},  // held at the size: no ring rows
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    makeParticles(1);
    particle(0).innerRadius = k.inner;
    particle(0).materialIndex = 2;
    draw(kShapeRingDiscs);
    EXPECT_EQ(polygons().size(), k.polygons);
    EXPECT_EQ(edges().size(), k.edges);
    // Every row of the disc is covered, and nothing outside it: no edge ends before it starts.
    const auto rows = rasterise();
    for (int32_t y = 0; y < 75; ++y) EXPECT_EQ(coverOf(rows[y]).x1 != 0, y >= 28 && y < 48) << "row " << y;
  }
}

// More particles than the arena holds: the view's geometry is dropped for the frame, its empty
// layer stays, and nothing is written past the arena.
TEST_F(ParticlesTest, ArenaFullDropsTheViewsGeometry) {
  makeParticles(80000);
  draw(kShapeTwoColourDiscs);
  EXPECT_TRUE(gRenderArena.overflow);
  EXPECT_EQ(eventCount(), 0);
  EXPECT_LE(gRenderArena.arenaCursor, reinterpret_cast<uintptr_t>(gRenderArena.scratchBase));
}

}  // namespace
}  // namespace mb
