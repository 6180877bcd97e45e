#include "visuals/edition/ripple_surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "base/text.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "engine/visual_class.h"
#include "host/frame_buffer.h"
#include "render/arena.h"
#include "render/compose.h"
#include "render/geometry.h"
#include "render/pixel_writers.h"
#include "render/renderer.h"
#include "tests/test_support.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/class_table.h"
#include "visuals/edition/ripple_surface_internal.h"

namespace mb {
namespace {

constexpr float kG = 100.0f / 44.0f;  // cell spacing as a float

int32_t cellIndex(int32_t column, int32_t row) { return row * kSurfaceColumns + column; }

// The brightness one light gives a unit normal, worked in double.
double expectedBrightness(const SurfaceLight& light, const double n[3]) {
  const double dot = n[0] * light.direction[0] + n[1] * light.direction[1] + n[2] * light.direction[2];
  double s = 20.0 * (dot - light.bias);
  s = 7.5 * s * s + s;
  s = std::min(1.0, std::max(0.0, s));
  return 1.0 - std::pow(1.0 - s, 4.0);
}

// A ripple surface in a zero-filled block on a zero context with the basic colours and seeded
// tables; the audio level is set directly.
class RippleSurfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(5);
    runColourSchemeSelection(context_->colourAnimators, 0);
    for (int32_t i = 0; i < kColourFadeTicks; ++i) stepColourAnimators(context_->colourAnimators);
    block_.assign(sizeof(RippleSurface) / sizeof(std::max_align_t) + 1, std::max_align_t{});
    std::memset(block_.data(), 0, block_.size() * sizeof(std::max_align_t));
    ASSERT_TRUE(rippleSurfaceCreate(surface(), context_.get(), nullptr, 0));
  }
  void TearDown() override { rippleSurfaceDestroy(surface()); }

  RippleSurface* surface() { return static_cast<RippleSurface*>(static_cast<void*>(block_.data())); }
  SurfaceCell& cell(int32_t column, int32_t row) { return surface()->cells[cellIndex(column, row)]; }
  void setLevel(float level) {
    for (float& entry : context_->levels.entries) entry = 0.0f;
    context_->levels.entries[62] = level;  // the slow mean of the middle bands, both channels
  }
  void step(int32_t ticks = 1) {
    for (int32_t i = 0; i < ticks; ++i) rippleSurfaceStep(surface());
  }
  float velocitySum() {
    float sum = 0.0f;
    for (const SurfaceCell& c : surface()->cells) sum += c.velocity;
    return sum;
  }
  float largestHeight() {
    float m = 0.0f;
    for (const SurfaceCell& c : surface()->cells) m = std::max(m, std::fabs(c.height));
    return m;
  }
  // Movers that stay off the plane and never start a cycle, so that a test can place one.
  void parkMovers(int32_t mode) {
    rippleSurfaceSetMode(surface(), mode);
    for (Mover& m : surface()->movers) {
      m.x = 1000.0f;
      m.y = 1000.0f;
      m.time = m.fadeOutEnd + 1.0f;  // in the pause
    }
  }

  std::unique_ptr<EngineContext> context_ = std::make_unique<EngineContext>();
  std::vector<std::max_align_t> block_;
};

// Per plan: whether movers may reverse, the length of a cycle (fade-in + hold + fade-out + pause),
// the impulse's full-strength span and the circle: radius and turns per second.
TEST(RippleSurfaceClassTest, MoverPlanCycles) {
  struct Case {
    int32_t kind;
    float period;
    float fullFrom, fullTo;
    float radius, turnsPerSecond;
  };
  const Case cases[kMoverPlanCount] = {
      {0, 25.7f, 0.15f, 0.45f, 0, 0},      {1, 24.15f, 0.2f, 0.4f, 0, 0},     {1, 2.28f, 0.0f, 0.04f, 0, 0},
      {0, 33.0f, 1.5f, 1.5f, 30, 0.35f},   {0, 33.0f, 1.5f, 1.5f, 40, 0.25f}, {0, 33.0f, 1.5f, 1.5f, 50, -0.25f},
      {0, 37.25f, 0.75f, 1.0f, 15, -0.5f}, {0, 25.75f, 0.5f, 0.6f, 0, 0},
  };
  for (int32_t p = 0; p < kMoverPlanCount; ++p) {
    const MoverPlan& plan = kMoverPlans[p];
    const Case& k = cases[p];
    EXPECT_EQ(plan.kind, k.kind) << p;
    EXPECT_NEAR(plan.fadeIn + plan.hold + plan.fadeOut + plan.pause, k.period, 1e-5f) << p;
    EXPECT_EQ(plan.fadeIn, k.fullFrom) << p;
    EXPECT_NEAR(plan.fadeIn + plan.hold, k.fullTo, 1e-6f) << p;
    EXPECT_EQ(plan.circleRadius, k.radius) << p;
    EXPECT_EQ(plan.circleSpeed, k.turnsPerSecond) << p;
  }
  // The drifts, units per second: diagonal, sideways, slowly up or down, straight up.
  EXPECT_EQ(kMoverPlans[0].speedX, 50.0f);
  EXPECT_EQ(kMoverPlans[0].speedY, 50.0f);
  EXPECT_EQ(kMoverPlans[1].speedX, -50.0f);
  EXPECT_EQ(kMoverPlans[2].speedY, 12.0f);
  EXPECT_EQ(kMoverPlans[7].speedY, 60.0f);
  for (int32_t p = 3; p < 7; ++p) EXPECT_EQ(kMoverPlans[p].speedX + kMoverPlans[p].speedY, 0.0f) << p;
}

TEST_F(RippleSurfaceTest, CreateBuildsOneAdditiveGridInAnOrthographicView) {
  RippleSurface* r = surface();
  EXPECT_EQ(r->context, context_.get());
  EXPECT_EQ(r->currentPlan, nullptr);
  const SceneView* view = r->view;
  EXPECT_EQ(view->projectionDistance, 0.0f);
  EXPECT_EQ(view->flags & kViewCameraValid, 0u);
  EXPECT_EQ(view->light, nullptr);
  EXPECT_EQ(view->roots, r->surfaceNode);
  EXPECT_EQ(r->surfaceNode->next, nullptr);
  EXPECT_EQ(r->surfaceNode->firstChild, nullptr);
  EXPECT_EQ(r->surfaceNode->transformKind, kTransformTranslateAligned);
  const Shape* shape = r->surfaceNode->shape;
  EXPECT_EQ(shape->shapeFlags, kShapeAdditive | static_cast<uint32_t>(kShapeSmoothMesh));
  EXPECT_EQ(shape->geometry, r->mesh);
  EXPECT_EQ(shape->materials, r->vertexMaterials);

  const MeshGeometry* mesh = r->mesh;
  ASSERT_EQ(mesh->vertexCount, kSurfaceCellCount);
  EXPECT_EQ(mesh->faceCount, 44 * 33);
  ASSERT_EQ(r->vertexMaterials->materialCount, kSurfaceCellCount);
  for (int32_t i = 0; i < kSurfaceCellCount; ++i) {
    EXPECT_EQ(mesh->vertices[i].materialIndex, i);
    EXPECT_EQ(r->vertexMaterials->entry(i), &r->cells[i].material);
  }
  // Vertex 0 at the bottom left, the grid 100.5 x 75.5 units.
  EXPECT_FLOAT_EQ(mesh->vertices[0].x, -50.25f);
  EXPECT_FLOAT_EQ(mesh->vertices[0].y, -37.75f);
  EXPECT_FLOAT_EQ(mesh->vertices[kSurfaceCellCount - 1].x, 50.25f);
  EXPECT_NEAR(mesh->vertices[kSurfaceCellCount - 1].y, 37.75f, 1e-4f);

  const float offsets[8] = {kG, 0.0f, -kG, 0.0f, 0.0f, kG, 0.0f, -kG};
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(r->neighbourOffsets[k], offsets[k]) << k;
  EXPECT_EQ(kG, 2.2727272f);

  struct LightCase {
    const SurfaceLight* light;
    float x, y, z, length;
  };
  for (const LightCase& k :
       {LightCase{&r->lightA, -3, 3, -1.5f, 4.5f}, LightCase{&r->lightB, 3, 5, -0.5f, std::sqrt(34.25f)}}) {
    EXPECT_NEAR(k.light->direction[0], k.x / k.length, 1e-6f);
    EXPECT_NEAR(k.light->direction[1], k.y / k.length, 1e-6f);
    EXPECT_NEAR(k.light->direction[2], k.z / k.length, 1e-6f);
    EXPECT_EQ(k.light->bias, -0.999f * k.light->direction[2]);
  }
}

// Every cell links to the grid neighbours that exist, weighted by 1 / their number; the mesh keeps
// the 1485 edges that join two rows, in their order.
TEST_F(RippleSurfaceTest, LinksWeightsAndRowJoiningEdges) {
  for (int32_t row = 0; row < kSurfaceRows; ++row) {
    for (int32_t col = 0; col < kSurfaceColumns; ++col) {
      const SurfaceCell& c = cell(col, row);
      const SurfaceCell* expected[4] = {col > 0 ? &cell(col - 1, row) : nullptr,
                                        row > 0 ? &cell(col, row - 1) : nullptr,
                                        col < kSurfaceColumns - 1 ? &cell(col + 1, row) : nullptr,
                                        row < kSurfaceRows - 1 ? &cell(col, row + 1) : nullptr};
      int32_t count = 0;
      for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(c.links[k], expected[k]) << col << "," << row << " link " << k;
        count += expected[k] ? 1 : 0;
      }
      EXPECT_EQ(c.weight, 1.0f / static_cast<float>(count)) << col << "," << row;
    }
  }
  struct WeightCase {
    int32_t col, row;
    float weight;
  };
  for (const WeightCase& k : {WeightCase{0, 0, 0.5f}, WeightCase{44, 33, 0.5f}, WeightCase{0, 20, 1.0f / 3.0f},
                              WeightCase{7, 33, 1.0f / 3.0f}, WeightCase{22, 17, 0.25f}})
    EXPECT_EQ(cell(k.col, k.row).weight, k.weight) << k.col << "," << k.row;

  const MeshGeometry* mesh = surface()->mesh;
  ASSERT_EQ(mesh->edgeCount, 1485);
  // Per row of cells: the left edges of its 44 cells, then the right border edge.
  for (int32_t e = 0; e < mesh->edgeCount; ++e) {
    const int32_t row = e / 45, i = e % 45;
    const MeshEdge& edge = mesh->edges[e];
    EXPECT_EQ(edge.startVertex, row * 45 + i) << e;
    EXPECT_EQ(edge.endVertex, row * 45 + i + 45) << e;
    EXPECT_EQ(edge.faceA, i < 44 ? row * 44 + i : -1) << e;
    EXPECT_EQ(edge.faceB, i == 0 ? -1 : row * 44 + i - 1) << e;
  }
}

// The bilinear split of an impulse over the four cells around the point, and the open bounds.
TEST_F(RippleSurfaceTest, SplatSpreadsOverFourCellsInsideTheOpenPlane) {
  struct Case {
    float x, y;
    int32_t col, row;  // the lower-left cell
    float weights[4];  // (col, row), (col + 1, row), (col, row + 1), (col + 1, row + 1)
  };
  const Case cases[] = {
      {-50.0f + 10.5f * kG, -37.5f + 3.5f * kG, 10, 3, {0.25f, 0.25f, 0.25f, 0.25f}},  // a cell's middle
      {-50.0f + 20.25f * kG, -37.5f + 7.5f * kG, 20, 7, {0.375f, 0.125f, 0.375f, 0.125f}},
      {-50.0f + 40.75f * kG, -37.5f + 30.25f * kG, 40, 30, {0.1875f, 0.5625f, 0.0625f, 0.1875f}},
      {-50.0f + 5.0f * kG, -37.5f + 9.0f * kG, 4, 8, {0.0f, 0.0f, 0.0f, 1.0f}},  // on a corner: (5, 9)
      {49.99999f, 37.49999f, 43, 32, {0.0f, 0.0f, 0.0f, 1.0f}},                  // the far corner, still inside
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
    for (SurfaceCell& c : surface()->cells) c.velocity = 0.0f;
    splatImpulse(surface(), k.x, k.y, 0.8f);
    const float a = 0.015f * 0.8f;
    const int32_t at[4] = {cellIndex(k.col, k.row), cellIndex(k.col + 1, k.row), cellIndex(k.col, k.row + 1),
                           cellIndex(k.col + 1, k.row + 1)};
    for (int32_t q = 0; q < 4; ++q) EXPECT_NEAR(surface()->cells[at[q]].velocity, -a * k.weights[q], 1e-6f) << q;
    EXPECT_NEAR(velocitySum(), -a, 1e-8f);
    for (int32_t i = 0; i < kSurfaceCellCount; ++i)
      if (std::find(at, at + 4, i) == at + 4) {
        EXPECT_NEAR(surface()->cells[i].velocity, 0.0f, 1e-8f) << i;  // a rounding's worth at most
      }
  }
  const float offsets[8] = {kG, 0.0f, -kG, 0.0f, 0.0f, kG, 0.0f, -kG};
  EXPECT_EQ(std::memcmp(surface()->neighbourOffsets, offsets, sizeof offsets), 0);

  // Points on or outside the plane's edges, and amounts that push nothing.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Ignored {
    float x, y, amount;
  };
  const Ignored ignored[] = {{-50.0f, 0.0f, 1.0f}, {50.0f, 0.0f, 1.0f}, {0.0f, -37.5f, 1.0f}, {0.0f, 37.5f, 1.0f},
                             {-70.0f, 5.0f, 1.0f}, {1e30f, 0.0f, 1.0f}, {nan, 0.0f, 1.0f},    {0.0f, nan, 1.0f},
                             {0.0f, 0.0f, 0.0f},   {0.0f, 0.0f, -0.5f}, {0.0f, 0.0f, nan}};
  for (SurfaceCell& c : surface()->cells) c.velocity = 0.0f;
  const std::vector<std::max_align_t> before = block_;
  for (const Ignored& k : ignored) splatImpulse(surface(), k.x, k.y, k.amount);
  EXPECT_EQ(std::memcmp(before.data(), block_.data(), sizeof(RippleSurface)), 0);
}

// One wave step from a single raised cell: the cell falls back and its neighbours start to rise,
// each by its own weight; everything is damped by 0.99725.
TEST_F(RippleSurfaceTest, WaveStepFromOneRaisedCell) {
  struct Case {
    int32_t col, row;
    float weight;
  };
  for (const Case& k : {Case{22, 17, 0.25f}, Case{0, 10, 1.0f / 3.0f}, Case{44, 0, 0.5f}}) {
    SCOPED_TRACE(testing::Message() << k.col << "," << k.row);
    for (SurfaceCell& c : surface()->cells) c.velocity = c.height = 0.0f;
    cell(k.col, k.row).height = 1.0f;
    step();
    const SurfaceCell& c = cell(k.col, k.row);
    // (0 - 1) x 0.5 + (0 - 0.1): the cell's own pull back.
    EXPECT_EQ(c.nextVelocity, -0.6f);
    EXPECT_EQ(c.nextHeight, 0.2f * -0.6f + 1.0f);
    EXPECT_EQ(c.velocity, 0.99725f * -0.6f);
    EXPECT_EQ(c.height, 0.99725f * (0.2f * -0.6f + 1.0f));
    for (const SurfaceCell* n : c.links) {
      if (!n) continue;
      const float v = (1.0f * n->weight - 0.0f) * 0.5f + 0.0f;
      EXPECT_EQ(n->velocity, 0.99725f * v);
      EXPECT_EQ(n->height, 0.99725f * (0.2f * v));
      // Both passes see the old heights: the neighbour's pull used the raised cell at 1.0.
      EXPECT_EQ(n->nextVelocity, v);
    }
    EXPECT_EQ(c.weight, k.weight);
  }
}

// Without audio the movers travel but push nothing: a flat surface stays flat, and ripples that
// exist die away.
TEST_F(RippleSurfaceTest, SilenceLetsRipplesDieAway) {
  setLevel(0.0f);
  rippleSurfaceSetMode(surface(), 0);
  step(400);
  for (const SurfaceCell& c : surface()->cells) {
    EXPECT_EQ(c.velocity, 0.0f);
    EXPECT_EQ(c.height, 0.0f);
  }
  EXPECT_NE(surface()->movers[0].x, 0.0f);  // mover 0 started a cycle and drifts

  splatImpulse(surface(), 3.0f, -4.0f, 1.0f);
  step(40);
  const float early = largestHeight();
  EXPECT_GT(early, 1e-4f);
  step(4000);
  EXPECT_LT(largestHeight(), early * 1e-4f);
}

// Before any setMode no mover runs; the wave step and the lighting run anyway.
TEST_F(RippleSurfaceTest, NoMoverRunsBeforeTheFirstSetMode) {
  setLevel(0.9f);
  const int32_t cursor = gMathTables.randomCursor;
  step(100);
  rippleSurfacePrepareFrame(surface());
  EXPECT_EQ(gMathTables.randomCursor, cursor);
  for (const Mover& m : surface()->movers) {
    EXPECT_EQ(m.x, 0.0f);
    EXPECT_EQ(m.time, 0.0f);
  }
  for (const SurfaceCell& c : surface()->cells) EXPECT_EQ(c.height, 0.0f);
}

TEST(MoverEnvelopeTest, FadesInHoldsFadesOutAndPauses) {
  struct Case {
    float fadeIn, holdEnd, fadeOutEnd, fadeOut;
    float time;
    float envelope;
  };
  const Case cases[] = {
      {0.15f, 0.45f, 0.7f, 0.25f, 0.075f, 0.075f / 0.15f},
      {0.15f, 0.45f, 0.7f, 0.25f, 0.3f, 1.0f},
      {0.15f, 0.45f, 0.7f, 0.25f, 0.575f, (0.7f - 0.575f) / 0.25f},
      {0.15f, 0.45f, 0.7f, 0.25f, 0.7f, 0.0f},
      {0.15f, 0.45f, 0.7f, 0.25f, 10.0f, 0.0f},
      {0.0f, 0.04f, 0.08f, 0.04f, 0.025f, 1.0f},  // plan 2: no fade-in, full strength at once
      {1.5f, 1.5f, 3.5f, 2.0f, 1.5f, 1.0f},       // plans 3 to 5: no hold
  };
  for (const Case& k : cases) {
    Mover m{};
    m.fadeIn = k.fadeIn;
    m.holdEnd = k.holdEnd;
    m.fadeOutEnd = k.fadeOutEnd;
    m.fadeOut = k.fadeOut;
    m.time = k.time;
    EXPECT_EQ(moverEnvelope(m), k.envelope) << k.time;
  }
}

// setMode gives each mover the plan's timings, staggered by a sixth of the period, and its speeds
// from the plan times its own random factors, drawn in the order x, y, (reversal), angle speed.
TEST_F(RippleSurfaceTest, SetModeStaggersTheMoversAndDrawsTheirSpeeds) {
  for (int32_t mode = 0; mode < kMoverPlanCount; ++mode) {
    SCOPED_TRACE(mode);
    const MoverPlan& plan = kMoverPlans[mode];
    for (Mover& m : surface()->movers) {
      m.x = 7.0f;
      m.y = -3.0f;
      m.angle = 12345u;
    }
    const MathTables tables = gMathTables;
    rippleSurfaceSetMode(surface(), mode);
    const MathTables after = gMathTables;
    gMathTables = tables;  // replay the draws
    EXPECT_EQ(surface()->currentPlan, &plan);
    const float holdEnd = plan.fadeIn + plan.hold;
    const float fadeOutEnd = holdEnd + plan.fadeOut;
    const float period = fadeOutEnd + plan.pause;
    for (int32_t i = 0; i < kMoverCount; ++i) {
      const Mover& m = surface()->movers[i];
      EXPECT_EQ(m.plan, &plan);
      EXPECT_EQ(m.fadeIn, plan.fadeIn);
      EXPECT_EQ(m.fadeOut, plan.fadeOut);
      EXPECT_EQ(m.holdEnd, holdEnd);
      EXPECT_EQ(m.fadeOutEnd, fadeOutEnd);
      EXPECT_EQ(m.period, period);
      EXPECT_EQ(m.time, period / 6.0f * static_cast<float>(i));
      EXPECT_EQ(m.radius, plan.circleRadius);
      EXPECT_EQ(m.x, 7.0f);
      EXPECT_EQ(m.y, -3.0f);
      EXPECT_EQ(m.angle, 12345u);

      const float fx = 0.8f + randomDraw() * 0.4f;
      const float fy = 0.8f + randomDraw() * 0.4f;
      const bool reverse = plan.kind == 1 && randomDraw() <= 0.5f;
      const float fa = 0.8f + randomDraw() * 0.4f;
      const float sign = reverse ? -1.0f : 1.0f;
      EXPECT_EQ(m.velocityX, sign * (plan.speedX * 0.025f * fx));
      EXPECT_EQ(m.velocityY, sign * (plan.speedY * 0.025f * fy));
      const int32_t base = static_cast<int32_t>(turnsToAngleWrapped(plan.circleSpeed * 0.025f));
      const int32_t angleSpeed = static_cast<int32_t>(m.angleSpeed);
      EXPECT_EQ(angleSpeed, static_cast<int32_t>(static_cast<float>(base) * fa));
      // Negative circle speeds turn clockwise, at 0.8 to 1.2 times the plan's speed.
      const double turns = static_cast<double>(angleSpeed) / 4294967296.0;
      const double planned = plan.circleSpeed * 0.025;
      if (planned == 0.0) {
        EXPECT_EQ(angleSpeed, 0);
      } else {
        EXPECT_GE(turns / planned, 0.8 - 1e-6);
        EXPECT_LT(turns / planned, 1.2 + 1e-6);
      }
    }
    EXPECT_EQ(gMathTables.randomCursor, after.randomCursor);
    gMathTables = after;
  }
}

// A mode outside 0..7 reaches the surface through the engine as plan 0.
TEST_F(RippleSurfaceTest, ModeOutsideTheTableUsesPlanZero) {
  for (int32_t mode : {-1, 8, -2147483647 - 1}) {
    test::engineSetMode(rippleSurfaceClass(), surface(), mode);
    EXPECT_EQ(surface()->currentPlan, &kMoverPlans[0]) << mode;
  }
}

// Mover 0 starts a cycle at the first tick after setMode: a new start behind its drift, a random
// angle, no impulse; the others drift on from where they stand.
TEST_F(RippleSurfaceTest, CycleStartsBehindTheDrift) {
  setLevel(0.9f);
  struct Case {
    int32_t mode;
    float xLow, xHigh, yLow, yHigh;  // for a mover whose drift is positive in both (or zero)
  };
  for (const Case& k : {Case{0, -40, 0, -30, 0}, Case{3, -40, 40, -30, 30}, Case{7, -40, 40, -30, 0}}) {
    SCOPED_TRACE(k.mode);
    rippleSurfaceSetMode(surface(), k.mode);
    const Mover before1 = surface()->movers[1];
    const MathTables tables = gMathTables;
    step();
    const MathTables after = gMathTables;
    gMathTables = tables;
    const float ux = randomDraw(), uy = randomDraw(), ua = randomDraw();
    gMathTables = after;
    const Mover& m = surface()->movers[0];
    EXPECT_EQ(m.time, 0.025f);
    EXPECT_GE(m.x, k.xLow);
    EXPECT_LT(m.x, k.xHigh);
    EXPECT_GE(m.y, k.yLow);
    EXPECT_LT(m.y, k.yHigh);
    const float expectedX = m.velocityX > 0.0f ? -20.0f + ux * 40.0f - 20.0f : -40.0f + ux * 80.0f;
    const float expectedY = m.velocityY > 0.0f ? -15.0f + uy * 30.0f - 15.0f : -30.0f + uy * 60.0f;
    EXPECT_EQ(m.x, expectedX);
    EXPECT_EQ(m.y, expectedY);
    EXPECT_EQ(m.angle, static_cast<BinaryAngle>(ua * 4294967296.0f));
    const Mover& m1 = surface()->movers[1];
    EXPECT_EQ(m1.x, before1.x + before1.velocityX);
    EXPECT_EQ(m1.time, before1.time + 0.025f);
  }
  // A mover drifting left starts on the right half.
  rippleSurfaceSetMode(surface(), 1);
  for (Mover& m : surface()->movers) m.velocityX = -1.0f;
  surface()->movers[0].time = 0.0f;
  step();
  EXPECT_GE(surface()->movers[0].x, 0.0f);
  EXPECT_LT(surface()->movers[0].x, 40.0f);
}

// A mover's impulse: the level times its envelope, at its position plus the circle offset; off the
// plane it pushes nothing; at the end of its period its time returns to 0.
TEST_F(RippleSurfaceTest, MoverPushesWithTheLevelTimesItsEnvelope) {
  setLevel(0.6f);
  struct Case {
    int32_t mode;
    float time;  // before the tick
    float x;
    float envelope;  // at time + 0.025
  };
  const Case cases[] = {
      {0, 0.05f, -5.0f, (0.05f + 0.025f) / 0.15f},
      {0, 0.2f, -5.0f, 1.0f},
      {2, 0.0125f, 5.0f, 1.0f},  // no fade-in
      {0, 2.0f, -5.0f, 0.0f},    // the pause
      {0, 0.2f, 70.0f, 0.0f},    // off the plane: nothing
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << " time " << k.time);
    parkMovers(k.mode);
    for (SurfaceCell& c : surface()->cells) c.velocity = c.height = 0.0f;
    Mover& m = surface()->movers[0];
    m.x = k.x;
    m.y = 2.0f;
    m.velocityX = m.velocityY = 0.0f;
    m.time = k.time;
    step();
    // From a flat surface one wave step only damps the pushed velocities.
    EXPECT_NEAR(velocitySum(), 0.99725f * -0.015f * 0.6f * k.envelope, 1e-7f);
  }

  // A circling mover pushes at radius x (cos, sin) of its angle, stepped first.
  parkMovers(3);
  for (SurfaceCell& c : surface()->cells) c.velocity = c.height = 0.0f;
  Mover& m = surface()->movers[0];
  m.x = m.y = 0.0f;
  m.velocityX = m.velocityY = 0.0f;
  m.angle = 0u - 1000u;
  m.angleSpeed = 1000u;  // to angle 0: the offset is (30, 0) up to the table
  m.time = 0.7f;
  step();
  const int32_t col = static_cast<int32_t>(80.0f / kG), row = static_cast<int32_t>(37.5f / kG);
  EXPECT_EQ(col, 35);
  EXPECT_EQ(row, 16);
  float near = 0.0f;
  for (int32_t dr = 0; dr < 2; ++dr)
    for (int32_t dc = 0; dc < 2; ++dc) near += cell(col + dc, row + dr).velocity;
  EXPECT_NEAR(near, velocitySum(), 1e-9f);
  EXPECT_LT(near, 0.0f);

  // The end of the period: time returns to 0 and the next tick starts a cycle.
  parkMovers(2);
  Mover& last = surface()->movers[0];
  last.time = last.period - 0.01f;
  step();
  EXPECT_EQ(last.time, 0.0f);
  step();
  EXPECT_EQ(last.time, 0.025f);
  EXPECT_LT(std::fabs(last.x), 40.0f);
}

// A flat surface has the normal (0, 0, -1) everywhere, borders included: each light then gives
// s = 0.02 |direction z|, a faint tint of its colour.
TEST_F(RippleSurfaceTest, FlatSurfaceShowsAFaintTint) {
  rippleSurfacePrepareFrame(surface());
  const RippleSurface* r = surface();
  EXPECT_NEAR(20.0f * (-r->lightA.direction[2] - r->lightA.bias), 0.0066667f, 1e-6f);
  const double flat[3] = {0.0, 0.0, -1.0};
  const double a = expectedBrightness(r->lightA, flat), b = expectedBrightness(r->lightB, flat);
  EXPECT_NEAR(a, 1.0 - std::pow(1.0 - (7.5 * 0.0066667 * 0.0066667 + 0.0066667), 4.0), 1e-5);
  const Material& ca = context_->colourAnimators[2][2][0].material;
  const Material& cb = context_->colourAnimators[2][2][3].material;
  for (const SurfaceCell& c : r->cells) {
    EXPECT_EQ(c.displayHeight, 0.0f);
    EXPECT_EQ(c.material.transparency, 0.0f);
    EXPECT_NEAR(c.material.r, ca.r * a + cb.r * b, 1e-6);
    EXPECT_NEAR(c.material.g, ca.g * a + cb.g * b, 1e-6);
    EXPECT_NEAR(c.material.b, ca.b * a + cb.b * b, 1e-6);
  }
  EXPECT_LT(r->cells[0].material.r, 0.1f);
  EXPECT_GT(r->cells[0].material.r, 0.0f);
}

// Smoothing divides by the number of terms: 17 inside (a diagonal cell counts twice), fewer at the
// borders; the result is clamped to [-1, 1] and scaled by the cell spacing.
TEST_F(RippleSurfaceTest, SmoothingCountsTheTermsThatExist) {
  struct Case {
    int32_t col, row;
    float height;
    int32_t terms;
  };
  for (const Case& k : {Case{20, 10, 1.0f, 17}, Case{0, 0, 1.0f, 7}, Case{0, 5, 1.0f, 11}, Case{44, 33, -0.7f, 7},
                        Case{12, 33, 0.5f, 11}, Case{20, 10, 50.0f, 0}, Case{20, 10, -50.0f, 0}}) {
    SCOPED_TRACE(testing::Message() << k.col << "," << k.row << " height " << k.height);
    for (SurfaceCell& c : surface()->cells) c.height = 0.0f;
    cell(k.col, k.row).height = k.height;
    rippleSurfacePrepareFrame(surface());
    const float expected = k.terms ? k.height / static_cast<float>(k.terms) : (k.height > 0 ? 1.0f : -1.0f);
    EXPECT_EQ(cell(k.col, k.row).displayHeight, expected * kG);
  }
  // Around an interior cell: neighbours and cells two away count it once, diagonals twice.
  for (SurfaceCell& c : surface()->cells) c.height = 0.0f;
  cell(20, 10).height = 1.0f;
  rippleSurfacePrepareFrame(surface());
  EXPECT_EQ(cell(21, 10).displayHeight, 1.0f / 17.0f * kG);
  EXPECT_EQ(cell(20, 12).displayHeight, 1.0f / 17.0f * kG);
  EXPECT_EQ(cell(21, 11).displayHeight, 2.0f / 17.0f * kG);
  EXPECT_EQ(cell(22, 11).displayHeight, 0.0f);
}

// A surface rising steadily to the right tilts every inner normal to (-s, 0, -g) normalised (the
// heights stand towards the viewer), and the lights shade it accordingly.
TEST_F(RippleSurfaceTest, SlopeTiltsTheNormalsAndTheLighting) {
  const float slope = 0.01f;  // height per column
  for (int32_t row = 0; row < kSurfaceRows; ++row)
    for (int32_t col = 0; col < kSurfaceColumns; ++col) cell(col, row).height = slope * static_cast<float>(col) - 0.2f;
  rippleSurfacePrepareFrame(surface());
  const RippleSurface* r = surface();
  const double s = slope * static_cast<double>(kG);  // display height step per cell
  const double length = std::sqrt(s * s + static_cast<double>(kG) * kG);
  const double n[3] = {-s / length, 0.0, -kG / length};
  const double a = expectedBrightness(r->lightA, n), b = expectedBrightness(r->lightB, n);
  const Material& ca = context_->colourAnimators[2][2][0].material;
  const Material& cb = context_->colourAnimators[2][2][3].material;
  const SurfaceCell& c = cell(20, 15);
  EXPECT_NEAR(c.material.r, ca.r * a + cb.r * b, 2e-4);
  EXPECT_NEAR(c.material.g, ca.g * a + cb.g * b, 2e-4);
  EXPECT_NEAR(c.material.b, ca.b * a + cb.b * b, 2e-4);
  // Tilted towards light A (which lies to the left), so brighter than flat water.
  const double flat[3] = {0.0, 0.0, -1.0};
  EXPECT_GT(a, 10.0 * expectedBrightness(r->lightA, flat));
}

// The colours are read from the animators every frame.
TEST_F(RippleSurfaceTest, PrepareFrameFollowsTheAnimatedColours) {
  Material& ca = context_->colourAnimators[2][2][0].material;
  Material& cb = context_->colourAnimators[2][2][3].material;
  ca = Material{0.0f, 1.0f, 0.0f, 0.0f};
  cb = Material{0.0f, 0.0f, 0.0f, 0.0f};
  rippleSurfacePrepareFrame(surface());
  const Material first = surface()->cells[100].material;
  EXPECT_GT(first.r, 0.0f);
  EXPECT_EQ(first.g, 0.0f);
  EXPECT_EQ(first.b, 0.0f);
  ca = Material{0.0f, 0.0f, 0.0f, 0.0f};
  cb = Material{0.0f, 0.0f, 0.0f, 1.0f};
  rippleSurfacePrepareFrame(surface());
  EXPECT_EQ(surface()->cells[100].material.r, 0.0f);
  EXPECT_GT(surface()->cells[100].material.b, 0.0f);
}

// One render per draw, whatever the variant, at a sample step of 3 with the layer's fade.
TEST_F(RippleSurfaceTest, DrawRendersTheViewOnce) {
  std::vector<unsigned char> arena(kRenderArenaSize);
  initRenderer(arena.data(), arena.size());
  setViewportForPicture(320, 240);
  for (int32_t variant : {0, 2, -1}) {
    beginRenderFrame();
    rippleSurfaceDraw(surface(), variant, 1.0f, 0.4f);
    int32_t layers = 0;
    for (RenderLayer* layer = gRenderArena.layerList; layer; layer = layer->next) ++layers;
    EXPECT_EQ(layers, 1) << variant;
    EXPECT_EQ(surface()->view->sampleStep, 3.0f);
    EXPECT_EQ(surface()->view->fade, 0.4f);
    EXPECT_NE(surface()->view->flags & kViewFadeValid, 0u);
  }
}

// The grid keeps no edge along its rows, yet covers the whole picture without gaps: cells of one
// colour give that colour everywhere.
TEST_F(RippleSurfaceTest, GridCoversThePictureWithoutSeams) {
  std::vector<unsigned char> arena(kRenderArenaSize);
  initRenderer(arena.data(), arena.size());
  constexpr int32_t kWidth = 200, kHeight = 150;
  setViewportForPicture(kWidth, kHeight);
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 3);
  const FrameTarget target = {pixels.data(), 3, kWidth * 3, writeGradientSpan, writeSolidSpan, writePixel};
  for (SurfaceCell& c : surface()->cells) c.material = Material{0.0f, 0.5f, 0.4f, 0.3f};
  beginRenderFrame();
  rippleSurfaceDraw(surface(), 0, 1.0f, 1.0f);
  ASSERT_TRUE(composeFrameRows(target, kWidth, kHeight));
  // Where two cells meet inside a pixel their coverages may add up to a level more, never less.
  int32_t off = 0;
  for (size_t i = 0; i < pixels.size(); ++i) off += pixels[i] < pixels[i % 3] || pixels[i] > pixels[i % 3] + 3 ? 1 : 0;
  EXPECT_EQ(off, 0);
  EXPECT_NE(pixels[0] | pixels[1] | pixels[2], 0);
}

}  // namespace
}  // namespace mb
