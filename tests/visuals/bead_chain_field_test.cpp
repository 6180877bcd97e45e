#include "visuals/edition/bead_chain_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "base/math_tables.h"
#include "base/text.h"
#include "engine/colours.h"
#include "engine/context.h"
#include "engine/visual_class.h"
#include "render/arena.h"
#include "render/geometry.h"
#include "render/renderer.h"
#include "tests/visuals/visual_test_support.h"
#include "visuals/edition/bead_chain_field_internal.h"

namespace mb {
namespace {

// What one drawn shape received, with the turntable and camera as they stood during its render.
struct BeadEmission {
  const RenderLayer* layer;
  const Shape* shape;
  float opacity;
  BinaryAngle angleY;
  BinaryAngle angleZ;
  float cameraZ;
};

std::vector<BeadEmission> gBeadEmissions;
const BeadChainField* gObserved = nullptr;

EmitResult recordBeadShape(const ShapeContext& c) {
  gBeadEmissions.push_back(BeadEmission{c.view->layer, c.shape, c.node->opacity, gObserved->turntable->angleY,
                                        gObserved->turntable->angleZ, gObserved->view->camera[2]});
  return kEmitContinue;
}

const ShapeEmitters kBeadEmitters = {recordBeadShape, recordBeadShape, recordBeadShape};

// A bead chain field in a zero-filled block on a zero context with the basic colours, seeded
// tables and chosen audio levels; renderView records instead of rasterising.
class BeadChainFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    initMathTables(3);
    runColourSchemeSelection(context_->colourAnimators, 0);
    arena_.resize(kRenderArenaSize);
    initRenderer(arena_.data(), arena_.size());
    setViewportForPicture(640, 480);
    setShapeEmitters(&kBeadEmitters);
    block_ = test::zeroedBlock(sizeof(BeadChainField));
    ASSERT_TRUE(beadChainFieldCreate(field(), context_.get(), nullptr, 0));
    gObserved = field();
  }
  void TearDown() override {
    beadChainFieldDestroy(field());
    setShapeEmitters(nullptr);
    gBeadEmissions.clear();
    gObserved = nullptr;
  }

  BeadChainField* field() { return static_cast<BeadChainField*>(static_cast<void*>(block_.data())); }
  void setLevels(float level) {
    context_->levels.entries[kBeadChainEvenLevel] = level;
    context_->levels.entries[kBeadChainOddLevel] = level;
  }
  void step(int32_t ticks = 1) {
    for (int32_t i = 0; i < ticks; ++i) beadChainFieldStep(field());
  }
  void beginFrame() {
    beginRenderFrame();
    gBeadEmissions.clear();
  }
  // Emissions grouped by render layer, in render order.
  std::vector<std::vector<BeadEmission>> byRender() const {
    std::vector<std::vector<BeadEmission>> out;
    for (const BeadEmission& e : gBeadEmissions) {
      if (out.empty() || out.back().front().layer != e.layer) out.emplace_back();
      out.back().push_back(e);
    }
    return out;
  }

  std::unique_ptr<EngineContext> context_ = std::make_unique<EngineContext>();
  std::vector<unsigned char> arena_;
  std::vector<std::max_align_t> block_;
};

TEST(BeadBrightnessTest, LitLengthFollowsTheLevel) {
  // Bead j at j/16; the last lit bead fades over one sixteenth; everything is scaled by the level.
  const float atZero[16] = {};
  const float atThird[16] = {0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.24f};  // bead 5 (0.3125) is 0.8 lit
  float atFull[16];
  for (float& b : atFull) b = 1.0f;
  struct Case {
    float level;
    const float* expected;
  };
  for (const Case& k : {Case{0.0f, atZero}, Case{0.3f, atThird}, Case{1.0f, atFull}}) {
    for (int32_t j = 0; j < 16; ++j)
      EXPECT_NEAR(beadBrightness(static_cast<float>(j) * 0.0625f, k.level), k.expected[j], 1e-6f)
          << "level " << k.level << " bead " << j;
  }
}

TEST_F(BeadChainFieldTest, CreateBuildsEighteenStrandsOfSixteenBeads) {
  BeadChainField* b = field();
  EXPECT_EQ(b->view->roots, b->root);
  EXPECT_EQ(b->root->next, nullptr);
  EXPECT_EQ(b->root->firstChild, b->turntable);
  EXPECT_EQ(b->turntable->firstChild, b->beadGroup);
  EXPECT_EQ(b->view->camera[2], -120000.0f);
  int32_t nodes = 0;
  for (SceneNode* n = b->beadGroup->firstChild; n; n = n->next) {
    EXPECT_EQ(n->transformKind, kTransformTranslateAligned);
    EXPECT_NE(n->shape->shapeFlags & kShapeAdditive, 0u);
    EXPECT_EQ(n->opacity, 0.0f);
    ++nodes;
  }
  EXPECT_EQ(nodes, 576);
  for (int32_t i = 0; i < kStrandCount; ++i) {
    const Strand& s = b->strands[i];
    EXPECT_EQ(s.colour, i % 6);
    EXPECT_EQ(s.levelIndex, i % 2 == 0 ? 54 : 58);
    for (int32_t j = 0; j < kBeadsPerStrand; ++j) {
      const Bead& bead = s.beads[j];
      EXPECT_EQ(bead.position, static_cast<float>(j) / 16.0f);
      EXPECT_EQ(bead.square->shape->shapeFlags & kShapeKindMask, static_cast<uint32_t>(kShapeSmoothMesh));
      EXPECT_EQ(bead.glow->shape->shapeFlags & kShapeKindMask, static_cast<uint32_t>(kShapeTwoColourDiscs));
      EXPECT_EQ(bead.square->shape->materials, b->lists[s.colour]);
      const auto* glow = static_cast<const ParticleArray*>(bead.glow->shape->geometry);
      EXPECT_EQ(particlesOf(glow)[0].size, 5500.0f);
      EXPECT_EQ(particlesOf(glow)[0].materialIndex, 0);
    }
  }
  EXPECT_EQ(b->lists[3]->entry(0), &context_->colourAnimators[1][0][3].material);
  EXPECT_EQ(b->lists[3]->entry(1), fixedMaterial(0));
}

// Joints 0 and 1 swing at their speed times 3L + 0.5 and 2L + 0.5, truncated toward zero; joint 2
// at its own speed.
TEST_F(BeadChainFieldTest, JointSpeedsScaleWithTheLevelAndTruncateTowardZero) {
  struct Case {
    float level;
    int32_t speed;
    int32_t step0, step1, step2;
  };
  const Case cases[] = {
      {0.0f, 3, 1, 1, 3},
      {0.0f, -3, -1, -1, -3},  // half speed: 1.5 becomes 1, -1.5 becomes -1
      {1.0f, 1000, 3500, 2500, 1000},
      {1.0f, -1000, -3500, -2500, -1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.speed);
    setLevels(k.level);
    Bead& bead = field()->strands[16].beads[7];  // strand 16 is inside its window at cycle 0
    bead.speed0 = bead.speed1 = bead.speed2 = k.speed;
    const BinaryAngle j0 = bead.joint0, j1 = bead.joint1, j2 = bead.joint2;
    step();
    EXPECT_EQ(field()->strands[16].intensity, 1.0f);
    EXPECT_EQ(static_cast<int32_t>(bead.joint0 - j0), k.step0);
    EXPECT_EQ(static_cast<int32_t>(bead.joint1 - j1), k.step1);
    EXPECT_EQ(static_cast<int32_t>(bead.joint2 - j2), k.step2);
    EXPECT_EQ(bead.brightness, k.level);
  }
}

// A strand with 0 < w <= 0.001 keeps its beads where they are; above that they are placed.
TEST_F(BeadChainFieldTest, StrandBelowItsThresholdIsNotMoved) {
  setLevels(0.5f);
  Strand& s = field()->strands[0];  // phase 0: t is the ring clock
  for (const float t : {80.8006f, 80.8030f}) {
    for (Bead& bead : s.beads) bead.square->x = bead.glow->x = 12345.0f;
    field()->cycle = t - 0.025f;
    const BinaryAngle joint = s.beads[3].joint2;
    step();
    const bool moved = s.intensity > 0.001f;
    EXPECT_GT(s.intensity, 0.0f);
    EXPECT_EQ(moved, t > 80.802f) << t;
    EXPECT_NE(s.beads[3].joint2, joint);  // the joints swing either way
    for (const Bead& bead : s.beads) {
      EXPECT_EQ(bead.square->x == 12345.0f, !moved);
      EXPECT_EQ(bead.glow->x, bead.square->x);
    }
  }
}

TEST_F(BeadChainFieldTest, PlacedBeadsHangFromTheRootAndScaleWithBrightness) {
  setLevels(1.0f);
  step();
  const Strand& s = field()->strands[15];
  float sinA, cosA, sinB, cosB;
  sinCos(s.angleA, &sinA, &cosA);
  sinCos(s.angleB, &sinB, &cosB);
  float x = 9000.0f * cosB + 9000.0f * cosB, y = 9000.0f * sinA + 9000.0f * sinB, z = 0.0f;
  for (const Bead& bead : s.beads) {
    float s0, c0, s1, c1, s2, c2;
    sinCos(bead.joint0, &s0, &c0);
    sinCos(bead.joint1, &s1, &c1);
    sinCos(bead.joint2, &s2, &c2);
    const float dz = 8000.0f * s2 + 8000.0f;
    EXPECT_GE(dz, 0.0f);  // each bead lies 0 to 16000 farther than the one before
    EXPECT_LE(dz, 16000.0f);
    x += 27000.0f * c1 + 8000.0f * c2;
    y += 16000.0f * s0 + 11000.0f * s1 + 8000.0f * c2;  // the cosine of joint 2 in y too
    z += dz;
    EXPECT_EQ(bead.square->x, x);
    EXPECT_EQ(bead.square->y, y);
    EXPECT_EQ(bead.glow->z, z);
    EXPECT_FLOAT_EQ(bead.square->scale, 0.6f);
    EXPECT_FLOAT_EQ(bead.glow->scale, 0.4f);
  }
}

// Per viewpoint: the camera, the beads shown per strand, and one render per turntable angle.
TEST_F(BeadChainFieldTest, ViewpointsRenderCopiesWithShortenedStrands) {
  setLevels(1.0f);
  step();  // strands 15, 16 and 17 are shown, every bead lit
  const BinaryAngle spin = field()->spin;
  EXPECT_EQ(spin, turnsToAngleWrapped(-0.00008f));
  struct Case {
    int32_t variant;
    float cameraZ;
    int32_t beads;
    std::vector<BinaryAngle> angleY;
    std::vector<BinaryAngle> angleZ;
  };
  const Case cases[] = {
      {0, -120000.0f, 16, {0}, {0}},
      {1, -180000.0f, 11, {spin, spin + 0x80000000u}, {0, 0}},
      {2, -120000.0f, 8, {0, 0, 0}, {0, turnsToAngleWrapped(0.3333f), turnsToAngleWrapped(0.666f)}},
      {3, -100000.0f, 4, {0, 0, 0, 0}, {0, 0x40000000u, 0x80000000u, 0xC0000000u}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.variant);
    beginFrame();
    beadChainFieldDraw(field(), k.variant, 1.0f, 0.75f);
    const auto renders = byRender();
    ASSERT_EQ(renders.size(), k.angleY.size());
    for (size_t r = 0; r < renders.size(); ++r) {
      EXPECT_EQ(renders[r].size(), static_cast<size_t>(3 * 2 * k.beads));  // 3 strands, 2 nodes a bead
      EXPECT_EQ(renders[r].front().angleY, k.angleY[r]);
      EXPECT_EQ(renders[r].front().angleZ, k.angleZ[r]);
      EXPECT_EQ(renders[r].front().cameraZ, k.cameraZ);
      for (const BeadEmission& e : renders[r]) {
        // The view's fade times the node's opacity: squares 0.2 w + 0.7 b, glows b.
        const bool glow = (e.shape->shapeFlags & kShapeKindMask) == kShapeTwoColourDiscs;
        EXPECT_FLOAT_EQ(e.opacity, 0.75f * (glow ? 1.0f : 0.9f));
      }
    }
  }
  EXPECT_NE(turnsToAngleWrapped(0.3333f), 0x55555555u);  // not a third of a turn
}

// During a cross-fade the engine draws twice in one frame; the second draw shows its own beads
// whatever the first hid.
TEST_F(BeadChainFieldTest, SecondDrawInAFrameRestoresTheOpacities) {
  setLevels(0.3f);
  step();
  beginFrame();
  beadChainFieldDraw(field(), 3, 1.0f, 1.0f);
  beadChainFieldDraw(field(), 0, 1.0f, 1.0f);
  const auto renders = byRender();
  ASSERT_EQ(renders.size(), 5u);
  // Level 0.3: beads 0 to 5 lit (bead 5 at 0.8), squares of the others at 0.2 w.
  EXPECT_EQ(renders[0].size(), static_cast<size_t>(3 * 2 * 4));
  EXPECT_EQ(renders[4].size(), static_cast<size_t>(3 * (16 + 6)));
  for (int32_t i = 15; i < 18; ++i) {
    const Strand& s = field()->strands[i];
    for (int32_t j = 0; j < kBeadsPerStrand; ++j) {
      const float b = beadBrightness(static_cast<float>(j) * 0.0625f, 0.3f);
      EXPECT_FLOAT_EQ(s.beads[j].square->opacity, 0.2f + 0.7f * b);
      EXPECT_FLOAT_EQ(s.beads[j].glow->opacity, b);
    }
  }
  EXPECT_EQ(field()->turntable->angleZ, 0u);
}

TEST_F(BeadChainFieldTest, SilenceShowsOnlyTheSquaresOfShownStrands) {
  setLevels(0.0f);
  step();
  beginFrame();
  beadChainFieldDraw(field(), 0, 1.0f, 1.0f);
  ASSERT_EQ(gBeadEmissions.size(), static_cast<size_t>(3 * 16));
  for (const BeadEmission& e : gBeadEmissions) {
    EXPECT_EQ(e.shape->shapeFlags & kShapeKindMask, static_cast<uint32_t>(kShapeSmoothMesh));
    EXPECT_FLOAT_EQ(e.opacity, 0.2f);
  }
}

TEST_F(BeadChainFieldTest, SetModeChangesNothing) {
  setLevels(0.4f);
  step(3);
  const std::vector<std::max_align_t> before = block_;
  ClassEntry entry{beadChainFieldClass(), field(), nullptr, 1};
  for (int32_t mode : {0, 1, -1, 7}) classSetMode(&entry, mode);
  classPrepareFrame(&entry);
  EXPECT_EQ(std::memcmp(before.data(), block_.data(), sizeof(BeadChainField)), 0);
}

}  // namespace
}  // namespace mb
