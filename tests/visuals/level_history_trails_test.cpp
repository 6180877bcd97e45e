#include "visuals/edition/level_history_trails.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "base/text.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "engine/visual_class.h"
#include "render/arena.h"
#include "render/compose.h"
#include "render/geometry.h"
#include "render/pixel_writers.h"
#include "render/renderer.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/edition/level_history_trails_internal.h"

namespace mb {
namespace {

// What one drawn shape received, with the groups' angles as they stood during its render.
struct TrailEmission {
  const RenderLayer* layer;
  const Shape* shape;
  float opacity;
  BinaryAngle turntableY;
  BinaryAngle tiltX;
};

std::vector<TrailEmission> gTrailEmissions;
const LevelHistoryTrails* gObserved = nullptr;

EmitResult recordTrailShape(const ShapeContext& c) {
  gTrailEmissions.push_back(
      TrailEmission{c.view->layer, c.shape, c.node->opacity, gObserved->turntable->angleY, gObserved->tilt->angleX});
  return kEmitContinue;
}

const ShapeEmitters kTrailEmitters = {recordTrailShape, recordTrailShape, recordTrailShape};

constexpr int32_t kSeed = 3;

// Zero-filled instance storage, aligned for the record.
struct TrailBlock {
  LevelHistoryTrails* trails() { return static_cast<LevelHistoryTrails*>(static_cast<void*>(words.data())); }
  std::vector<std::max_align_t> words = test::zeroedBlock(sizeof(LevelHistoryTrails));
};

// Trails in a zero-filled block on a zero context with the basic colours, seeded tables and
// chosen audio levels; renderView records instead of rasterising.
class LevelHistoryTrailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(kSeed);
    runColourSchemeSelection(context_->colourAnimators, 0);
    arena_.resize(kRenderArenaSize);
    initRenderer(arena_.data(), arena_.size());
    setViewportForPicture(640, 480);
    setShapeEmitters(&kTrailEmitters);
    ASSERT_TRUE(levelHistoryTrailsCreate(trails(), context_.get(), nullptr, 0));
    gObserved = trails();
  }
  void TearDown() override {
    levelHistoryTrailsDestroy(trails());
    setShapeEmitters(nullptr);
    gTrailEmissions.clear();
    gObserved = nullptr;
  }

  LevelHistoryTrails* trails() { return block_.trails(); }
  void setLevels(float slow1, float fast1, float slow2, float fast2) {
    context_->levels.entries[54] = slow1;
    context_->levels.entries[42] = fast1;
    context_->levels.entries[58] = slow2;
    context_->levels.entries[46] = fast2;
  }
  void step(int32_t ticks = 1) {
    for (int32_t i = 0; i < ticks; ++i) levelHistoryTrailsStep(trails());
  }
  // Steps until every row is built with the current mode.
  void buildAllRows() {
    for (int32_t i = 0; i < 200 && trails()->rebuildNext < kHistoryRows; ++i) step();
    ASSERT_EQ(trails()->rebuildNext, kHistoryRows);
  }
  void drawFrame(int32_t variant, float level) {
    beginRenderFrame();
    gTrailEmissions.clear();
    test::engineDraw(levelHistoryTrailsClass(), trails(), variant, level);
  }
  static int32_t builtElements(const HistoryRow& row) {
    int32_t n = 0;
    for (const Shape& s : row.elementShapes) n += s.geometry ? 1 : 0;
    return n;
  }

  std::unique_ptr<EngineContext> context_ = std::make_unique<EngineContext>();
  std::vector<unsigned char> arena_;
  TrailBlock block_;
};

TEST(TrailEaseTest, EasesOutFromZeroToOne) {
  struct Case {
    float x, eased;
  };
  for (const Case& k : {Case{0.0f, 0.0f}, Case{0.1f, 0.19f}, Case{0.5f, 0.75f}, Case{1.0f, 1.0f}})
    EXPECT_NEAR(trailEase(k.x), k.eased, 1e-6f) << k.x;
}

TEST_F(LevelHistoryTrailsTest, CreateBuildsTheGroupsAndSixtyEmptyRows) {
  LevelHistoryTrails* t = trails();
  EXPECT_EQ(t->view->roots, t->root);
  EXPECT_EQ(t->root->next, nullptr);
  EXPECT_EQ(t->root->firstChild, t->tilt);
  EXPECT_EQ(t->tilt->firstChild, t->turntable);
  for (const SceneNode* group : {t->root, t->tilt, t->turntable}) EXPECT_EQ(group->transformKind, kTransformRotateZYX);
  EXPECT_EQ(t->view->camera[2], -120000.0f);
  EXPECT_EQ(t->view->projectionDistance, 100.0f);
  EXPECT_EQ(t->rebuildNext, kHistoryRows);
  EXPECT_EQ(t->spinSpeed, turnsToAngleWrapped(-0.0002f));
  for (int32_t shape : t->rowShape) EXPECT_EQ(shape, kNoFigure);

  // Pushed at the head row by row, bank 1 before bank 2: the last row of bank 2 comes first.
  const SceneNode* node = t->turntable->firstChild;
  for (int32_t i = kHistoryRows - 1; i >= 0; --i) {
    for (const HistoryRow* row : {&t->bank2[i], &t->bank1[i]}) {
      ASSERT_EQ(node, &row->rowNode) << "row " << i;
      EXPECT_EQ(row->rowNode.transformKind, kTransformTranslate);
      EXPECT_EQ(row->slow, 0.0f);
      EXPECT_EQ(row->fast, 0.0f);
      const SceneNode* e = row->rowNode.firstChild;
      for (int32_t k = kRowElements - 1; k >= 0; --k, e = e->next) {
        ASSERT_EQ(e, &row->elements[k]);
        EXPECT_EQ(e->shape, &row->elementShapes[k]);
        EXPECT_EQ(e->shape->geometry, nullptr);
        EXPECT_EQ(e->firstChild, nullptr);
      }
      EXPECT_EQ(e, nullptr);
      node = node->next;
    }
  }
  EXPECT_EQ(node, nullptr);

  EXPECT_EQ(t->lists[4]->entry(0), &context_->colourAnimators[1][0][4].material);
  EXPECT_EQ(t->lists[4]->entry(1), fixedMaterial(0));

  drawFrame(0, 1.0f);
  EXPECT_TRUE(gTrailEmissions.empty());  // no figure yet
}

TEST_F(LevelHistoryTrailsTest, FigureMeshes) {
  const LevelHistoryTrails* t = trails();
  // The diamond's tips take material 1 and its side corners material 0.
  ASSERT_EQ(t->diamond->vertexCount, 4);
  const int32_t diamondMaterials[4] = {1, 0, 1, 0};
  for (int32_t v = 0; v < 4; ++v) EXPECT_EQ(t->diamond->vertices[v].materialIndex, diamondMaterials[v]);
  EXPECT_EQ(t->diamond->vertices[2].y, 37500.0f);
  EXPECT_EQ(t->bar->vertices[2].x, 250.0f);
  EXPECT_EQ(t->bar->vertices[2].y, 32500.0f);
  EXPECT_EQ(t->pip->vertexCount, 5);
  EXPECT_EQ(t->medallion->vertexCount, 13);
  EXPECT_EQ(t->brick->vertexCount, 8);
  EXPECT_EQ(t->brick->vertices[6].y, 250.0f);
  // The slat keeps its corner materials and is turned 0.3 radian counter-clockwise.
  const int32_t slatMaterials[4] = {1, 0, 1, 0};
  for (int32_t v = 0; v < 4; ++v) EXPECT_EQ(t->slat->vertices[v].materialIndex, slatMaterials[v]);
  const MeshVertex& corner = t->slat->vertices[2];  // (300, 2750) before the turn
  EXPECT_NEAR(corner.x, 300.0 * std::cos(0.3) - 2750.0 * std::sin(0.3), 0.05);
  EXPECT_NEAR(corner.y, 300.0 * std::sin(0.3) + 2750.0 * std::cos(0.3), 0.05);
}

// Shell k: 120 points of size 220 on a sphere of radius 3000 (k + 1) to 3000 (k + 2), y squeezed
// by 0.2 and z by 0.8; per point the radius is drawn first, then the point on the sphere.
TEST_F(LevelHistoryTrailsTest, ShellsAreFlattenedSpheresDrawnInOrder) {
  initMathTables(kSeed);
  TrailBlock block;
  LevelHistoryTrails* t = block.trails();
  ASSERT_TRUE(levelHistoryTrailsCreate(t, context_.get(), nullptr, 0));
  const int32_t cursorAfterCreate = gMathTables.randomCursor;
  initMathTables(kSeed);
  for (int32_t k = 0; k < kHistoryRows; ++k) {
    const ParticleArray* shell = t->shells[k];
    ASSERT_EQ(shell->vertexCount, kShellParticles);
    const Particle* p = particlesOf(shell);
    for (int32_t j = 0; j < kShellParticles; ++j) {
      const float radius = randomRange(3000.0f * static_cast<float>(k + 1), 3000.0f);
      float x, y, z;
      randomOnSphere(radius, &x, &y, &z);
      ASSERT_EQ(p[j].x, x) << "shell " << k << " point " << j;
      ASSERT_EQ(p[j].y, y * 0.2f);
      ASSERT_EQ(p[j].z, z * 0.8f);
      EXPECT_EQ(p[j].size, 220.0f);
      EXPECT_EQ(p[j].materialIndex, 0);
      const double r = std::sqrt(double{x} * x + double{y} * y + double{z} * z);
      EXPECT_GT(r, 3000.0 * (k + 1) * 0.99);
      EXPECT_LT(r, 3000.0 * (k + 2) * 1.01);
    }
  }
  EXPECT_EQ(gMathTables.randomCursor, cursorAfterCreate);  // nothing else draws
  levelHistoryTrailsDestroy(t);
}

// Every tick adds 0.025 s and the history moves at 30 rows a second: three shifts in every four
// ticks, both banks, row 0 from entries 54/42 (bank 1) and 58/46 (bank 2).
TEST_F(LevelHistoryTrailsTest, HistoryShiftsThreeTimesInEveryFourTicks) {
  std::vector<int32_t> shiftTicks;
  for (int32_t tick = 1; tick <= 400; ++tick) {
    const float v = static_cast<float>(tick);
    setLevels(v, v + 0.25f, v + 0.5f, v + 0.75f);
    const float before = trails()->bank1[0].slow;
    step();
    if (trails()->bank1[0].slow != before) shiftTicks.push_back(tick);
  }
  EXPECT_EQ(shiftTicks.front(), 2);
  ASSERT_GE(shiftTicks.size(), 299u);
  ASSERT_LE(shiftTicks.size(), 300u);
  // 0.1 s is three shifts and four ticks exactly, so float rounding decides at the boundaries:
  // one or two ticks between shifts, and 30 shifts to the second give or take one.
  for (size_t n = 1; n < shiftTicks.size(); ++n) {
    const int32_t gap = shiftTicks[n] - shiftTicks[n - 1];
    EXPECT_TRUE(gap == 1 || gap == 2) << "after tick " << shiftTicks[n - 1];
  }
  for (int32_t from = 1; from + 39 <= 400; from += 40) {
    const auto n =
        std::count_if(shiftTicks.begin(), shiftTicks.end(), [&](int32_t t) { return t >= from && t < from + 40; });
    EXPECT_GE(n, 29) << "ticks from " << from;
    EXPECT_LE(n, 31) << "ticks from " << from;
  }
  // Row r holds the levels of the r-th last shift, in both banks.
  const LevelHistoryTrails* t = trails();
  for (int32_t r = 0; r < kHistoryRows; ++r) {
    const float v = static_cast<float>(shiftTicks[shiftTicks.size() - 1 - r]);
    EXPECT_EQ(t->bank1[r].slow, v) << r;
    EXPECT_EQ(t->bank1[r].fast, v + 0.25f);
    EXPECT_EQ(t->bank2[r].slow, v + 0.5f);
    EXPECT_EQ(t->bank2[r].fast, v + 0.75f);
  }
  EXPECT_EQ(t->spin, 400u * turnsToAngleWrapped(-0.0002f));
}

// Shown for over half an hour, the trails' clock moves back 1024 s as it passes 2048 s, with the
// times of the shift and the rebuild, and the history keeps its pace of three shifts in four ticks.
TEST_F(LevelHistoryTrailsTest, HistoryKeepsItsPaceAcrossTheClocksMoveBack) {
  LevelHistoryTrails* t = trails();
  levelHistoryTrailsSetMode(t, 0);
  t->time = t->shiftTime = t->rebuildTime = 2047.0f;
  int32_t shifts = 0;
  for (int32_t tick = 1; tick <= 80; ++tick) {
    setLevels(static_cast<float>(tick), 0.0f, 0.0f, 0.0f);
    const float before = t->bank1[0].slow;
    step();
    shifts += t->bank1[0].slow != before;
    ASSERT_LT(t->time - t->shiftTime, 0.05f) << tick;
  }
  EXPECT_GT(t->time, 1024.0f);
  EXPECT_LT(t->time, 1026.0f);
  EXPECT_GE(shifts, 59);
  EXPECT_LE(shifts, 61);
  EXPECT_EQ(t->rebuildNext, 20);  // one row every 0.1 s
}

// However far the clock has run ahead, one tick shifts at most ten times and rebuilds at most ten
// rows; the rest follow over the next ticks.
TEST_F(LevelHistoryTrailsTest, CatchUpIsCappedAtTenPerTick) {
  LevelHistoryTrails* t = trails();
  levelHistoryTrailsSetMode(t, 0);
  t->time = 2.0f;  // about sixty shifts and twenty rebuilds due
  for (int32_t tick = 1; tick <= 3; ++tick) {
    setLevels(static_cast<float>(tick), 0.0f, 0.0f, 0.0f);
    step();
    EXPECT_EQ(t->rebuildNext, std::min(10 * tick, 20));  // twenty were due
    for (int32_t r = 0; r < 10; ++r) EXPECT_EQ(t->bank1[r].slow, static_cast<float>(tick)) << tick << " " << r;
    EXPECT_EQ(t->bank1[10].slow, static_cast<float>(tick - 1));
  }
}

// After a setMode, one row every 0.1 s from the front, in both banks; rows not yet reached keep
// the old figure; the same mode again still rebuilds every row.
TEST_F(LevelHistoryTrailsTest, RowsAreRebuiltOneByOneFromTheFront) {
  LevelHistoryTrails* t = trails();
  step(7);  // the rebuild clock runs without a figure
  EXPECT_EQ(t->rebuildNext, kHistoryRows);
  levelHistoryTrailsSetMode(t, 1);
  EXPECT_EQ(t->mode, 1);
  EXPECT_EQ(t->rebuildNext, 0);
  std::vector<int32_t> rebuildTicks;
  for (int32_t tick = 1; tick <= 40 && t->rebuildNext < 8; ++tick) {
    const int32_t before = t->rebuildNext;
    step();
    if (t->rebuildNext != before) {
      EXPECT_EQ(t->rebuildNext, before + 1);
      rebuildTicks.push_back(tick);
    }
    for (int32_t i = 0; i < kHistoryRows; ++i) {
      const bool built = i < t->rebuildNext;
      EXPECT_EQ(t->rowShape[i], built ? 1 : kNoFigure) << i;
      EXPECT_EQ(builtElements(t->bank1[i]), built ? 2 : 0);
      EXPECT_EQ(builtElements(t->bank2[i]), built ? 2 : 0);
    }
  }
  ASSERT_EQ(rebuildTicks.size(), 8u);
  for (size_t n = 1; n < rebuildTicks.size(); ++n) {
    const int32_t gap = rebuildTicks[n] - rebuildTicks[n - 1];
    EXPECT_TRUE(gap == 4 || gap == 5) << gap;  // 0.1 s against 0.025 s ticks in float
  }
  // A new figure halfway: rows from 0 take it, the others keep bars until their turn.
  levelHistoryTrailsSetMode(t, 4);
  while (t->rebuildNext == 0) step();
  EXPECT_EQ(t->rowShape[0], 4);
  EXPECT_EQ(builtElements(t->bank2[0]), 13);
  for (int32_t i = 1; i < 8; ++i) EXPECT_EQ(t->rowShape[i], 1);
  buildAllRows();
  for (int32_t shape : t->rowShape) EXPECT_EQ(shape, 4);
  // The same mode again starts over at row 0.
  t->bank1[0].elementShapes[0].geometry = nullptr;
  levelHistoryTrailsSetMode(t, 4);
  EXPECT_EQ(t->rebuildNext, 0);
  while (t->rebuildNext == 0) step();
  EXPECT_EQ(t->bank1[0].elementShapes[0].geometry, t->brick);
}

// Rows of modes 0 to 4 lie at distance d on an arc: bank 1 at the arc angle, bank 2 point-mirrored
// with the same angle; each element gets its figure's node kind, shape, colour list and height.
TEST_F(LevelHistoryTrailsTest, FigureRowsArePlacedOnTheirArcs) {
  struct Case {
    int32_t mode;
    int32_t row;
    float distance;
    double arcTurns;
    int32_t elements;
    int32_t nodeKind;
    uint32_t shapeKind;
    int32_t list1, list2;
    float y0, y1;  // heights of elements 0 and 1
  };
  const Case cases[] = {
      {0, 0, 3000.0f, 0.2, 1, kTransformTranslateAligned, kShapeSmoothMesh, 1, 2, 0.0f, 0.0f},
      {0, 29, 75500.0f, 0.2 - 0.435, 1, kTransformTranslateAligned, kShapeSmoothMesh, 1, 2, 0.0f, 0.0f},
      {1, 10, 38000.0f, 0.05, 2, kTransformTranslateAligned, kShapeFlatMesh, 3, 4, 0.0f, 0.0f},
      {2, 20, 73000.0f, 0.0, 13, kTransformTranslateAligned, kShapeSmoothMesh, 1, 2, -50000.0f, -42307.692f},
      {3, 0, 3000.0f, 0.0, 19, kTransformTranslateAligned, kShapeSmoothMesh, 1, 2, -75000.0f, -67105.263f},
      {3, 10, 28000.0f, 0.15, 19, kTransformTranslateAligned, kShapeSmoothMesh, 1, 2, -75000.0f, -67105.263f},
      {4, 29, 90000.0f, 0.2 - 0.145, 13, kTransformTranslate, kShapeFlatMesh, 1, 2, -25000.0f, -21153.846f},
  };
  const LevelHistoryTrails* t = trails();
  MeshGeometry* const figures[5] = {t->diamond, t->bar, t->pip, t->slat, t->brick};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " row " << k.row);
    levelHistoryTrailsSetMode(trails(), k.mode);
    buildAllRows();
    const HistoryRow& r1 = t->bank1[k.row];
    const HistoryRow& r2 = t->bank2[k.row];
    const double radians = k.arcTurns * 2.0 * 3.14159265358979;
    EXPECT_NEAR(r1.rowNode.x, k.distance * std::cos(radians), 2e-3 * k.distance);
    EXPECT_NEAR(r1.rowNode.z, -k.distance * std::sin(radians), 2e-3 * k.distance);
    EXPECT_EQ(r1.rowNode.y, 0.0f);
    EXPECT_EQ(r2.rowNode.x, -r1.rowNode.x);
    EXPECT_EQ(r2.rowNode.z, -r1.rowNode.z);
    for (const HistoryRow* row : {&r1, &r2}) {
      EXPECT_EQ(builtElements(*row), k.elements);
      for (int32_t e = 0; e < k.elements; ++e) {
        EXPECT_EQ(row->elements[e].transformKind, k.nodeKind);
        EXPECT_EQ(row->elementShapes[e].shapeFlags, kShapeAdditive | k.shapeKind);
        EXPECT_EQ(row->elementShapes[e].geometry, figures[k.mode]);
        EXPECT_EQ(row->elementShapes[e].materials, t->lists[row == &r1 ? k.list1 : k.list2]);
        EXPECT_EQ(row->elements[e].x, 0.0f);
      }
      EXPECT_FLOAT_EQ(row->elements[0].y, k.y0);
      if (k.elements > 1) {
        EXPECT_FLOAT_EQ(row->elements[1].y, k.y1);
      }
    }
  }
}

// Mode 5: every row node at the centre, so the thirty shells nest; bank 2 shows two medallions in
// rows 0 and 1 and nothing else, even after a figure with more elements.
TEST_F(LevelHistoryTrailsTest, ShellModeNestsAroundTheCentre) {
  LevelHistoryTrails* t = trails();
  levelHistoryTrailsSetMode(t, 2);
  buildAllRows();
  levelHistoryTrailsSetMode(t, 5);
  buildAllRows();
  for (int32_t i = 0; i < kHistoryRows; ++i) {
    SCOPED_TRACE(i);
    for (const HistoryRow* row : {&t->bank1[i], &t->bank2[i]}) {
      EXPECT_EQ(row->rowNode.x, 0.0f);
      EXPECT_EQ(row->rowNode.z, 0.0f);
    }
    const HistoryRow& r1 = t->bank1[i];
    EXPECT_EQ(builtElements(r1), 1);
    EXPECT_EQ(r1.elementShapes[0].geometry, t->shells[i]);
    EXPECT_EQ(r1.elementShapes[0].shapeFlags, kShapeAdditive | kShapeParticleDiscs);
    EXPECT_EQ(r1.elementShapes[0].materials, t->lists[4]);
    EXPECT_EQ(r1.elements[0].transformKind, kTransformTranslate);
    const HistoryRow& r2 = t->bank2[i];
    EXPECT_EQ(builtElements(r2), i < 2 ? 1 : 0);
    if (i < 2) {
      EXPECT_EQ(r2.elementShapes[0].geometry, t->medallion);
      EXPECT_EQ(r2.elementShapes[0].shapeFlags, kShapeAdditive | kShapeSmoothMesh);
      EXPECT_EQ(r2.elementShapes[0].materials, t->lists[5 + i]);
      EXPECT_EQ(r2.elements[0].transformKind, kTransformTranslateAligned);
    }
  }
}

// The opacity and scale formulas of each figure on chosen stored levels.
TEST_F(LevelHistoryTrailsTest, PrepareFrameFollowsTheStoredLevelsAndAge) {
  struct Expect {
    int32_t element;
    float opacity, scale;
  };
  struct Case {
    int32_t shape;
    int32_t row;  // A = 1 - row/30
    float slow, fast;
    std::vector<Expect> expect;
  };
  const Case cases[] = {
      {0, 0, 1.0f, 1.0f, {{0, 1.0f, 1.0f}}},
      {0, 15, 0.0f, 0.5f, {{0, 0.474375f, 0.2431f}}},
      {0, 29, 1.0f, 1.0f, {{0, 0.0655556f, 0.5421222f}}},  // the oldest row, A = 1/30
      {1, 15, 0.5f, 0.5f, {{0, 0.4375f, 0.39f}, {1, 0.19f, 0.8775f}}},
      // Pips: the stored slow level less the distance from the middle pip.
      {2, 0, 0.5f, 0.0f, {{6, 0.7975f, 0.84f}, {4, 0.4375f, 5.0f / 9.0f}, {3, 0.19f, 0.36f}, {0, 0.19f, 0.36f}}},
      // Slats: the same from the fast level around slat 9.
      {3, 0, 0.0f, 0.75f, {{9, 0.949375f, 0.96f}, {6, 0.724375f, 0.7822222f}, {0, 0.19f, 0.36f}, {18, 0.19f, 0.36f}}},
      // Bricks: full below the fast level, dim below the slow level, dark above.
      {4,
       0,
       0.8f,
       0.5f,
       {{0, 1.0f, 1.0f}, {6, 1.0f, 1.0f}, {7, 0.6031f, 1.0f}, {10, 0.6031f, 1.0f}, {11, 0.19f, 1.0f}}},
      {4, 15, 0.8f, 0.5f, {{12, 0.0975f, 1.0f}}},
  };
  LevelHistoryTrails* t = trails();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "figure " << k.shape << " row " << k.row);
    t->rowShape[k.row] = k.shape;
    for (HistoryRow* row : {&t->bank1[k.row], &t->bank2[k.row]}) {
      row->slow = k.slow;
      row->fast = k.fast;
      for (SceneNode& e : row->elements) e.opacity = e.scale = -7.0f;
    }
    levelHistoryTrailsPrepareFrame(t);
    for (const HistoryRow* row : {&t->bank1[k.row], &t->bank2[k.row]}) {
      for (const Expect& e : k.expect) {
        EXPECT_NEAR(row->elements[e.element].opacity, e.opacity, 1e-5f) << "element " << e.element;
        EXPECT_NEAR(row->elements[e.element].scale, e.scale, 1e-5f) << "element " << e.element;
      }
    }
    t->rowShape[k.row] = kNoFigure;
  }
}

// Mode 5: the shells brighten with their own fast level; the medallions take their brightness
// from channel 1 and their size from channel 0. Rows without a figure are left alone.
TEST_F(LevelHistoryTrailsTest, PrepareFrameOfTheShellsAndMedallions) {
  LevelHistoryTrails* t = trails();
  for (int32_t& shape : t->rowShape) shape = 5;
  t->bank1[0].slow = 0.5f;
  t->bank1[1].fast = 0.4f;
  t->bank1[3].fast = 0.5f;
  t->bank2[0].slow = 0.2f;
  t->bank2[1].fast = 0.1f;
  t->bank2[3].fast = 0.9f;  // not read
  t->rowShape[4] = kNoFigure;
  t->bank1[4].elements[0].opacity = 0.625f;
  levelHistoryTrailsPrepareFrame(t);
  EXPECT_FLOAT_EQ(t->bank1[3].elements[0].opacity, 0.55f * 0.9f);
  EXPECT_EQ(t->bank1[3].elements[0].scale, 1.0f);
  EXPECT_FLOAT_EQ(t->bank1[0].elements[0].opacity, 0.1f);
  EXPECT_FLOAT_EQ(t->bank2[0].elements[0].opacity, 0.165f);
  EXPECT_FLOAT_EQ(t->bank2[0].elements[0].scale, 3.0f);
  EXPECT_FLOAT_EQ(t->bank2[1].elements[0].opacity, 0.23f);
  EXPECT_FLOAT_EQ(t->bank2[1].elements[0].scale, 1.5f);
  EXPECT_EQ(t->bank2[3].elements[0].opacity, 1.0f);
  EXPECT_EQ(t->bank1[4].elements[0].opacity, 0.625f);
}

// One render per draw; the turntable follows the spin or runs against it and the tilt is fixed
// per viewpoint; the view's fade is the layer's level.
TEST_F(LevelHistoryTrailsTest, ViewpointsTurnAndTiltTheTrails) {
  setLevels(0.5f, 0.5f, 0.5f, 0.5f);
  levelHistoryTrailsSetMode(trails(), 0);
  buildAllRows();
  levelHistoryTrailsPrepareFrame(trails());
  const BinaryAngle spin = trails()->spin;
  EXPECT_NE(spin, 0u);
  struct Case {
    int32_t variant;
    BinaryAngle turntableY;
    BinaryAngle tiltX;
  };
  const Case cases[] = {
      {0, spin, turnsToAngleWrapped(0.1f)},      {1, spin, 0},
      {2, 0u - spin, turnsToAngleWrapped(0.1f)}, {3, 0u - spin, turnsToAngleWrapped(-0.15f)},
      {7, spin, turnsToAngleWrapped(0.1f)},  // unknown viewpoints show the first
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.variant);
    drawFrame(k.variant, 0.5f);
    ASSERT_EQ(gTrailEmissions.size(), 60u);  // one diamond a row
    int32_t layers = 0;
    for (RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) ++layers;
    EXPECT_EQ(layers, 1);
    for (const TrailEmission& e : gTrailEmissions) {
      EXPECT_EQ(e.turntableY, k.turntableY);
      EXPECT_EQ(e.tiltX, k.tiltX);
    }
    // Row 0 of either bank: ease(0.55) at fade 0.5.
    EXPECT_FLOAT_EQ(gTrailEmissions.back().opacity, 0.5f * 0.7975f);
  }
  EXPECT_EQ(trails()->view->sampleStep, 1.0f);
}

// Effects outside the known figures reach the trails through the engine as the first figure.
TEST_F(LevelHistoryTrailsTest, UnknownEffectsShowTheFirstFigure) {
  for (int32_t mode : {-1, 6, 1000}) {
    SCOPED_TRACE(mode);
    test::engineSetMode(levelHistoryTrailsClass(), trails(), mode);
    buildAllRows();
    EXPECT_EQ(trails()->mode, 0);
    for (int32_t shape : trails()->rowShape) EXPECT_EQ(shape, 0);
    EXPECT_EQ(trails()->bank2[7].elementShapes[0].geometry, trails()->diamond);
  }
}

// A viewpoint cross-fade draws twice in one frame; the busiest figures (19 slats a row, 120
// points a shell) still fit the render arena at a full-size picture.
TEST(LevelHistoryTrailsFrameTest, CrossFadeOfTheBusiestFiguresFitsTheArena) {
  initMathTables(kSeed);
  auto context = std::make_unique<EngineContext>();
  runColourSchemeSelection(context->colourAnimators, 1);
  std::vector<unsigned char> arena(kRenderArenaSize);
  initRenderer(arena.data(), arena.size());
  setViewportForPicture(640, 480);
  TrailBlock block;
  LevelHistoryTrails* t = block.trails();
  ASSERT_TRUE(levelHistoryTrailsCreate(t, context.get(), nullptr, 0));
  for (float& level : context->levels.entries) level = 0.9f;
  for (int32_t mode : {3, 5, 2}) {
    SCOPED_TRACE(mode);
    levelHistoryTrailsSetMode(t, mode);
    for (int i = 0; i < 160; ++i) levelHistoryTrailsStep(t);
    levelHistoryTrailsPrepareFrame(t);
    beginRenderFrame();
    levelHistoryTrailsDraw(t, 0, 1.0f, 0.5f);
    levelHistoryTrailsDraw(t, 3, 1.0f, 0.5f);
    EXPECT_FALSE(gRenderArena.overflow);
    std::vector<uint8_t> pixels(640u * 480u * 3u);
    const FrameTarget target = {pixels.data(), 3, 640 * 3, writeGradientSpan, writeSolidSpan, writePixel};
    ASSERT_TRUE(composeFrameRows(target, 640, 480));
    EXPECT_FALSE(gRenderArena.overflow);
  }
  levelHistoryTrailsDestroy(t);
}

}  // namespace
}  // namespace mb
