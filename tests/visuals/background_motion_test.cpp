// What the backgrounds do after create: orbits, the turning grid, setMode, draw and the lifecycle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/math_tables.h"
#include "tests/test_support.h"
#include "tests/visuals/background_fixture.h"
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

constexpr double kTurn = 4294967296.0;
constexpr double kPi = 3.14159265358979323846;

// The two orbiting backgrounds, seen through their common parts.
struct OrbitClass {
  const char* name;
  const VisualClass* (*getter)();
  int32_t count;
  OrbitRanges create;  // where the centres are drawn at create
  bool groupsTurn;     // ring groups take the orbit angle as their z angle
};
const OrbitClass kOrbitClasses[] = {
    {"diamonds", orbitingDiamondsBackgroundClass, kDiamondOrbitCount, {-31.5f, 63.0f, -45.0f, 90.0f}, false},
    {"rings", orbitingRingsBackgroundClass, kRingOrbitCount, {-87.5f, 105.0f, -125.0f, 150.0f}, true},
};

Orbit* orbitsOf(ClassInstance& instance, const OrbitClass& k) {
  return k.count == kDiamondOrbitCount ? instance.as<OrbitingDiamondsBackground>()->orbits
                                       : instance.as<OrbitingRingsBackground>()->orbits;
}
SceneNode* const* groupsOf(ClassInstance& instance, const OrbitClass& k) {
  return k.count == kDiamondOrbitCount ? instance.as<OrbitingDiamondsBackground>()->groups
                                       : instance.as<OrbitingRingsBackground>()->groups;
}

// Speeds are at most 0.00005 turns per tick either way.
void expectSpeedInRange(BinaryAngle speed) {
  EXPECT_LE(std::fabs(static_cast<double>(static_cast<int32_t>(speed))), 0.00005 * kTurn + 1.0) << speed;
}

TEST_F(BackgroundTest, OrbitsAreDrawnPerOrbitAsCentreYXAngleSpeed) {
  for (const OrbitClass& k : kOrbitClasses) {
    SCOPED_TRACE(k.name);
    reseed(31);
    std::vector<Orbit> expected(k.count);
    for (Orbit& o : expected) {
      o.centreY = randomRange(k.create.yBase, k.create.yRange);
      o.centreX = randomRange(k.create.xBase, k.create.xRange);
      o.angle = turnsToAngleWrapped(randomRange(-0.5f, 1.0f));
      o.speed = turnsToAngleWrapped(randomRange(-0.00005f, 0.0001f));
    }
    reseed(31);
    ClassInstance instance(k.getter(), ctx());
    ASSERT_TRUE(instance.created());
    const Orbit* orbits = orbitsOf(instance, k);
    for (int32_t i = 0; i < k.count; ++i) {
      EXPECT_EQ(orbits[i].centreX, expected[i].centreX) << i;
      EXPECT_EQ(orbits[i].centreY, expected[i].centreY) << i;
      EXPECT_EQ(orbits[i].angle, expected[i].angle) << i;
      EXPECT_EQ(orbits[i].speed, expected[i].speed) << i;
    }
  }
}

TEST_F(BackgroundTest, OrbitCentresStayInTheirRangesAtCreateAndAtSetMode) {
  struct Box {
    float xLow, xHigh, yLow, yHigh;
  };
  const Box created[] = {{-45.0f, 45.0f, -31.5f, 31.5f}, {-125.0f, 25.0f, -87.5f, 17.5f}};
  const Box redrawn = {-30.0f, 30.0f, -21.0f, 21.0f};
  auto expectIn = [](const Orbit& o, const Box& box) {
    EXPECT_GE(o.centreX, box.xLow);
    EXPECT_LT(o.centreX, box.xHigh);
    EXPECT_GE(o.centreY, box.yLow);
    EXPECT_LT(o.centreY, box.yHigh);
    expectSpeedInRange(o.speed);
  };
  for (int32_t c = 0; c < 2; ++c) {
    const OrbitClass& k = kOrbitClasses[c];
    SCOPED_TRACE(k.name);
    for (int32_t seed = 0; seed < 40; ++seed) {
      reseed(seed);
      ClassInstance instance(k.getter(), ctx());
      ASSERT_TRUE(instance.created());
      Orbit* orbits = orbitsOf(instance, k);
      for (int32_t i = 0; i < k.count; ++i) expectIn(orbits[i], created[c]);
      for (int32_t code : {0, 1, -7}) {  // any code redraws every orbit
        instance.setMode(code);
        for (int32_t i = 0; i < k.count; ++i) expectIn(orbits[i], redrawn);
      }
    }
  }
}

TEST_F(BackgroundTest, SetModeRedrawsEveryOrbitInTheCreateOrder) {
  for (const OrbitClass& k : kOrbitClasses) {
    SCOPED_TRACE(k.name);
    ClassInstance instance(k.getter(), ctx());
    ASSERT_TRUE(instance.created());
    const MathTables saved = gMathTables;
    std::vector<Orbit> expected(k.count);
    for (Orbit& o : expected) {
      o.centreY = randomRange(-21.0f, 42.0f);
      o.centreX = randomRange(-30.000002f, 60.000004f);
      o.angle = turnsToAngleWrapped(randomRange(-0.5f, 1.0f));
      o.speed = turnsToAngleWrapped(randomRange(-0.00005f, 0.0001f));
    }
    gMathTables = saved;
    instance.setMode(0);
    const Orbit* orbits = orbitsOf(instance, k);
    for (int32_t i = 0; i < k.count; ++i) {
      EXPECT_EQ(orbits[i].centreX, expected[i].centreX) << i;
      EXPECT_EQ(orbits[i].centreY, expected[i].centreY) << i;
      EXPECT_EQ(orbits[i].angle, expected[i].angle) << i;
      EXPECT_EQ(orbits[i].speed, expected[i].speed) << i;
    }
  }
  // The x bounds are the floats next to -30 and 60, away from zero.
  EXPECT_EQ(-30.000002f, std::nextafter(-30.0f, -100.0f));
  EXPECT_EQ(60.000004f, std::nextafter(60.0f, 100.0f));
}

TEST_F(BackgroundTest, OrbitsTurnByTheirSpeedAndPlaceTheirGroupsOnTheCircle) {
  for (const OrbitClass& k : kOrbitClasses) {
    SCOPED_TRACE(k.name);
    ClassInstance instance(k.getter(), ctx());
    ASSERT_TRUE(instance.created());
    Orbit* orbits = orbitsOf(instance, k);
    SceneNode* const* groups = groupsOf(instance, k);
    // A negative speed and a wrap past a whole turn.
    orbits[0].angle = 0xFFFFFF00u;
    orbits[0].speed = 0x100u;
    orbits[1].angle = 0x80u;
    orbits[1].speed = static_cast<BinaryAngle>(-0x100);
    const std::vector<Orbit> start(orbits, orbits + k.count);
    instance.step(3);
    for (int32_t i = 0; i < k.count; ++i) EXPECT_EQ(orbits[i].angle, start[i].angle + 3u * start[i].speed) << i;
    EXPECT_EQ(orbits[0].angle, 0x200u);
    EXPECT_EQ(orbits[1].angle, 0xFFFFFD80u);

    instance.prepareFrame();
    for (int32_t i = 0; i < k.count; ++i) {
      const double a = orbits[i].angle / kTurn * 2.0 * kPi;
      EXPECT_NEAR(groups[i]->x, orbits[i].centreX + 40.0 * std::sin(a), 0.01) << i;
      EXPECT_NEAR(groups[i]->y, orbits[i].centreY + 40.0 * std::cos(a), 0.01) << i;
      EXPECT_EQ(groups[i]->angleZ, k.groupsTurn ? orbits[i].angle : 0u) << i;
    }
    // Angle 0 sits at the top of the circle (the sine table is sampled at half steps).
    orbits[2].angle = 0;
    instance.prepareFrame();
    EXPECT_NEAR(groups[2]->x, orbits[2].centreX, 0.01);
    EXPECT_NEAR(groups[2]->y, orbits[2].centreY + 40.0f, 0.01);
    // Placing twice without a step changes nothing.
    const float x = groups[3]->x, y = groups[3]->y;
    instance.prepareFrame();
    EXPECT_EQ(groups[3]->x, x);
    EXPECT_EQ(groups[3]->y, y);
  }
}

TEST_F(BackgroundTest, RotatingGridTurnsOnceInAbout3579Ticks) {
  ClassInstance instance(rotatingGridBackgroundClass(), ctx());
  ASSERT_TRUE(instance.created());
  RotatingGridBackground* b = instance.as<RotatingGridBackground>();
  instance.step();
  EXPECT_EQ(b->angle, 1200000u);
  EXPECT_EQ(b->grid->angleZ, 0u);  // the node follows only at prepareFrame
  instance.prepareFrame();
  EXPECT_EQ(b->grid->angleZ, 1200000u);
  instance.step(3578);
  EXPECT_EQ(b->angle, 3579u * 1200000u);  // almost a whole turn
  EXPECT_GT(b->angle, 0xFFF00000u);
  instance.step();
  EXPECT_EQ(b->angle, 1032704u);  // just over
  instance.prepareFrame();
  EXPECT_EQ(b->grid->angleZ, 1032704u);
}

// The still backgrounds and the grid ignore step, prepareFrame (the still ones) and setMode.
TEST_F(BackgroundTest, StillBackgroundsChangeNothingOnStepPrepareOrSetMode) {
  struct Case {
    const char* name;
    const VisualClass* visualClass;
    bool moves;  // step and prepareFrame do something
    SceneNode* (*node)(void* instance);
  };
  auto rectangle = [](void* instance) { return static_cast<FlatBackground*>(instance)->rectangle; };
  const Case cases[] = {{"flat", flatBackgroundClass(), false, rectangle},
                        {"band", bandBackgroundClass(), false, rectangle},
                        {"gradient", gradientBackgroundClass(), false, rectangle},
                        {"grid", rotatingGridBackgroundClass(), true,
                         [](void* instance) { return static_cast<RotatingGridBackground*>(instance)->grid; }}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClassInstance instance(k.visualClass, ctx());
    ASSERT_TRUE(instance.created());
    const size_t bytes = static_cast<size_t>(k.visualClass->instanceSize);
    const std::vector<unsigned char> record(static_cast<unsigned char*>(instance.data()),
                                            static_cast<unsigned char*>(instance.data()) + bytes);
    const SceneNode* node = k.node(instance.data());
    const SceneNode nodeBefore = *node;
    const int32_t cursor = gMathTables.randomCursor;
    for (int32_t code : {0, 3, -1}) instance.setMode(code);
    if (!k.moves) {
      instance.step(5);
      instance.prepareFrame();
    }
    EXPECT_EQ(std::memcmp(record.data(), instance.data(), bytes), 0);
    EXPECT_EQ(std::memcmp(&nodeBefore, node, sizeof(SceneNode)), 0);
    EXPECT_EQ(gMathTables.randomCursor, cursor);  // no random draw either
  }
}

// Each view is rendered with the layer's fade at the class's sample step, backdrop first.
TEST_F(BackgroundTest, DrawRendersEveryViewWithTheLayerFadeBackdropFirst) {
  struct Case {
    const char* name;
    const VisualClass* visualClass;
    int32_t layers;
    float sampleStep;
    // The accumulated opacity of the shapes, in emission order, at fade 0.5.
    std::vector<float> opacities;
  };
  const Case cases[] = {
      {"flat", flatBackgroundClass(), 1, 1.0f, {0.5f}},
      {"band", bandBackgroundClass(), 1, 1.0f, {0.5f}},
      {"gradient", gradientBackgroundClass(), 1, 1.0f, {0.5f}},
      {"diamonds",
       orbitingDiamondsBackgroundClass(),
       2,
       1.0f,
       {0.5f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f}},
      {"grid", rotatingGridBackgroundClass(), 1, 2.0f, {0.25f}},
      {"rings", orbitingRingsBackgroundClass(), 2, 1.0f, {0.5f, 0.15f, 0.15f, 0.15f, 0.15f, 0.15f}},
  };
  RecordingRenderer renderer;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClassInstance instance(k.visualClass, ctx());
    ASSERT_TRUE(instance.created());
    instance.prepareFrame();
    renderer.beginFrame();
    instance.draw(0.5f);
    EXPECT_EQ(renderer.layerCount(), k.layers);
    const std::vector<Emission>& drawn = renderer.emissions();
    ASSERT_EQ(drawn.size(), k.opacities.size());
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_FLOAT_EQ(drawn[i].opacity, k.opacities[i]) << i;
      EXPECT_EQ(drawn[i].sampleStep, k.sampleStep) << i;
    }
    // The backdrop's layer is made first; the orbiting shapes all lie in the newer one, in front.
    EXPECT_EQ(drawn[0].layer->next, nullptr);
    for (size_t i = 1; i < drawn.size(); ++i) EXPECT_EQ(drawn[i].layer->next, drawn[0].layer) << i;
  }
}

TEST_F(BackgroundTest, DestroyingTwiceFreesTheContainerOnce) {
  CountingAllocator counter;
  const VisualClass* c = orbitingRingsBackgroundClass();
  ClassInstance instance(c, ctx());
  ASSERT_TRUE(instance.created());
  EXPECT_GT(counter.live(), 0);
  c->destroy(instance.data());
  EXPECT_EQ(instance.as<OrbitingRingsBackground>()->container, nullptr);
  EXPECT_EQ(counter.live(), 0);
  c->destroy(instance.data());  // no container: nothing to free
  EXPECT_EQ(counter.live(), 0);
}

}  // namespace
}  // namespace mb::test
