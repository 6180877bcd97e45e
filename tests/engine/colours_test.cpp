#include "engine/colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/math_tables.h"
#include "engine/context.h"

namespace mb {
namespace {

// 160 float additions of a step below 1/160 drift by far less than this from the exact target.
constexpr float kFadeTolerance = 2e-5f;

float channel(int32_t colour, int c) { return static_cast<float>((colour >> (16 - 8 * c)) & 0xFF) / 256.0f; }

const float* rgbOf(const ColourAnimator& a) { return &a.material.r; }

struct Grid {
  ColourAnimatorGrid cells;
  Grid() {
    std::memset(&cells, 0, sizeof cells);
    clearColourAnimators(cells);
  }
  ColourAnimator& at(int s, int h, int v) { return cells[s][h][v]; }
  void step(int ticks) {
    for (int i = 0; i < ticks; ++i) stepColourAnimators(cells);
  }
  void runScheme(int32_t t) { runColourScheme(cells, kColourSchemes[t].records, kColourSchemes[t].recordCount); }
};

// The colours each animator reaches once its fade has ended, whatever the starting colour.
struct Targets {
  float rgb[kColourSets][kColourShades][kColourVariants][3];
};

Targets targetsAfterFade(Grid& grid) {
  Targets out{};
  for (int s = 0; s < kColourSets; ++s)
    for (int h = 0; h < kColourShades; ++h)
      for (int v = 0; v < kColourVariants; ++v) {
        const ColourAnimator& a = grid.at(s, h, v);
        for (int c = 0; c < 3; ++c) out.rgb[s][h][v][c] = rgbOf(a)[c] + a.fadeStep[c] * a.fadeStepsLeft;
      }
  return out;
}

TEST(ColourSchemes, TableShape) {
  struct Expected {
    const char* name;
    int32_t records;
  };
  const Expected expected[kColourSchemeCount] = {
      {"basic_black", 26}, {"basic_blue", 3},      {"basic_green", 3}, {"basic_red", 3},  {"basic_silver", 3},
      {"basic_gold", 3},   {"basic_illusion", 21}, {"happiness", 17},  {"ellegance", 17}, {"breezing", 17},
      {"passion", 17},     {"purple", 3},          {"rose", 17},
  };
  for (int t = 0; t < kColourSchemeCount; ++t) {
    SCOPED_TRACE(t);
    EXPECT_STREQ(kColourSchemes[t].name, expected[t].name);
    EXPECT_EQ(kColourSchemes[t].recordCount, expected[t].records);
    for (int i = 0; i < kColourSchemes[t].recordCount; ++i) {
      const ColourSchemeRecord& r = kColourSchemes[t].records[i];
      EXPECT_LE(r.recordKind, kColourRecordColumn) << "record " << i;  // no scheme uses a whole-set record
      EXPECT_LT(r.set, kColourSets);
      EXPECT_LT(r.shade, kColourShades);
      EXPECT_LT(r.variant, kColourVariants);
      EXPECT_EQ(r.period, t == 6 ? 20 : 0);
      if (r.recordKind == kColourRecordColumn) {
        EXPECT_EQ(r.spread, 0);
        EXPECT_EQ(r.plus, r.minus);
      } else {
        EXPECT_EQ(r.plus, 0);
        EXPECT_EQ(r.minus, 0);
      }
    }
  }
  // Rows everywhere but "basic_illusion" (cells only) and the last seven of "basic_black" (cells).
  for (int t : {1, 2, 3, 4, 5, 11})
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(kColourSchemes[t].records[i].recordKind, kColourRecordRow);
      EXPECT_EQ(kColourSchemes[t].records[i].set, 0);
      EXPECT_EQ(kColourSchemes[t].records[i].shade, i);
    }
}

// The animators a record aims, in the order it aims them.
std::vector<int> cellsOf(const ColourSchemeRecord& r) {
  auto index = [&](int shade, int variant) { return (r.set * kColourShades + shade) * kColourVariants + variant; };
  std::vector<int> out;
  switch (r.recordKind) {
    case kColourRecordCell:
      out.push_back(index(r.shade, r.variant));
      break;
    case kColourRecordRow:
      for (int v = 0; v < kColourVariants; ++v) out.push_back(index(r.shade, v));
      break;
    case kColourRecordColumn:
      for (int h : {0, 2, 1}) out.push_back(index(h, r.variant));
      break;
  }
  return out;
}

TEST(ColourSchemes, BasicBlackSetsEveryAnimatorOnce) {
  std::vector<int> hits(kColourAnimatorCount, 0);
  const ColourScheme& black = kColourSchemes[0];
  for (int i = 0; i < black.recordCount; ++i)
    for (int cell : cellsOf(black.records[i])) ++hits[cell];
  for (int cell = 0; cell < kColourAnimatorCount; ++cell) EXPECT_EQ(hits[cell], 1) << "animator " << cell;

  // And running it really starts a fade on all 84.
  Grid grid;
  grid.runScheme(0);
  for (auto& set : grid.cells)
    for (auto& shade : set)
      for (ColourAnimator& a : shade) EXPECT_EQ(a.fadeStepsLeft, kColourFadeTicks);
}

TEST(ColourSchemes, ColumnVariantOrderOfTheNamedSchemes) {
  const std::vector<int> order = {0, 3, 6, 1, 4, 2, 5};
  for (int t = 7; t <= 12; ++t) {
    if (t == 11) continue;  // "purple" has rows only
    SCOPED_TRACE(kColourSchemes[t].name);
    const ColourScheme& s = kColourSchemes[t];
    ASSERT_EQ(s.recordCount, 17);
    for (int group = 0; group < 2; ++group) {
      std::vector<int> variants;
      for (int i = 0; i < 7; ++i) {
        const ColourSchemeRecord& r = s.records[3 + 7 * group + i];
        EXPECT_EQ(r.recordKind, kColourRecordColumn);
        EXPECT_EQ(r.set, group + 1);
        EXPECT_EQ(r.plus, 0x404040);
        variants.push_back(r.variant);
      }
      EXPECT_EQ(variants, order);
    }
  }
  // "breezing", "passion" and "rose" give sets 1 and 2 the same columns.
  for (int t : {9, 10, 12})
    for (int i = 0; i < 7; ++i)
      EXPECT_EQ(kColourSchemes[t].records[3 + i].base, kColourSchemes[t].records[10 + i].base);
}

TEST(ColourSchemes, FixedPalette) {
  EXPECT_EQ(fixedMaterial(0)->transparency, 1.0f);
  EXPECT_EQ(fixedMaterial(1)->r, 1.0f);
  EXPECT_EQ(fixedMaterial(4)->r, 1.0f);
  EXPECT_EQ(fixedMaterial(4)->g, 0.0f);
  EXPECT_EQ(fixedMaterial(16)->r, 0.5f);
  for (int i = 2; i <= 16; ++i) {
    const Material* opaque = fixedMaterial(i);
    const Material* half = fixedMaterial(i + 15);
    EXPECT_EQ(opaque->transparency, 0.0f);
    EXPECT_EQ(half->transparency, 0.5f);
    EXPECT_EQ(half->r, opaque->r);
    EXPECT_EQ(half->g, opaque->g);
    EXPECT_EQ(half->b, opaque->b);
  }
}

TEST(ColourAnimators, FirstRowOfBasicBlackSpreadsTheStarts) {
  Grid grid;
  runColourScheme(grid.cells, &kColourSchemes[0].records[0], 1);  // base 0x201828, spread 0x151515
  const int32_t lower = 0x0B0313;
  for (int v = 0; v < kColourVariants; ++v) {
    const ColourAnimator& a = grid.at(0, 0, v);
    EXPECT_EQ(a.oscillating, 0);
    for (int c = 0; c < 3; ++c) {
      const float target = channel(lower, c) + static_cast<float>(3 * v) / 256.0f;
      EXPECT_EQ(a.fadeStep[c], target * (1.0f / 160.0f)) << "variant " << v << " channel " << c;
    }
  }
}

TEST(ColourAnimators, ColumnShadesAreCappedAndFloored) {
  Grid grid;
  grid.runScheme(0);
  grid.step(kColourFadeTicks);
  // Set 2, variant 2: base 0xFE9310, plus and minus 0x606060.
  const int32_t expected[3] = {0xFE9310, 0x9E3300, 0xFFF370};  // shades 0, 1 (minus), 2 (plus)
  for (int h = 0; h < 3; ++h)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(rgbOf(grid.at(2, h, 2))[c], channel(expected[h], c), kFadeTolerance);
}

TEST(ColourAnimators, FadeFromBlackReachesTheSchemeColoursIn160Ticks) {
  initMathTables(1234);
  Grid grid;
  grid.runScheme(0);
  grid.runScheme(6);  // "basic_illusion" oscillates, but only once its fade has ended
  const Targets targets = targetsAfterFade(grid);
  for (int tick = 1; tick <= kColourFadeTicks; ++tick) {
    grid.step(1);
    // While fading, every colour lies on the straight line from black to its target.
    for (int s = 0; s < kColourSets; ++s)
      for (int h = 0; h < kColourShades; ++h)
        for (int v = 0; v < kColourVariants; ++v)
          for (int c = 0; c < 3; ++c) {
            const float exact = targets.rgb[s][h][v][c] * (static_cast<float>(tick) / 160.0f);
            ASSERT_NEAR(rgbOf(grid.at(s, h, v))[c], exact, kFadeTolerance) << s << h << v << c << " tick " << tick;
          }
  }
  for (auto& set : grid.cells)
    for (auto& shade : set)
      for (ColourAnimator& a : shade) EXPECT_EQ(a.fadeStepsLeft, 0);
  // The black scheme's set 3 shade 2 cells, exactly as written.
  EXPECT_NEAR(grid.at(3, 2, 0).material.r, channel(0x6495ED, 0), kFadeTolerance);
  EXPECT_NEAR(grid.at(3, 2, 0).material.b, channel(0x6495ED, 2), kFadeTolerance);
  EXPECT_EQ(grid.at(3, 2, 0).material.transparency, 0.0f);
}

TEST(ColourAnimators, IllusionOscillatesAcrossItsRangeIn20Seconds) {
  initMathTables(77);
  Grid grid;
  grid.runScheme(6);
  grid.step(kColourFadeTicks);
  const ColourAnimator& a = grid.at(0, 0, 3);  // base 0x606060, spread 0x404040
  ASSERT_EQ(a.oscillating, 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(a.lower[c], channel(0x202020, c));
    EXPECT_EQ(a.upper[c], channel(0xA0A0A0, c));
    EXPECT_NEAR(std::fabs(a.velocity[c]) * 800.0f, 0.5f, 1e-6f);  // 20 s = 800 ticks for the full range
  }
  // It stays within its bounds and turns at both ends.
  ColourAnimator walker = a;
  bool turned[3] = {};
  for (int tick = 0; tick < 2000; ++tick) {
    const float before[3] = {walker.velocity[0], walker.velocity[1], walker.velocity[2]};
    stepColourAnimator(&walker);
    for (int c = 0; c < 3; ++c) {
      ASSERT_GE(rgbOf(walker)[c], walker.lower[c]);
      ASSERT_LE(rgbOf(walker)[c], walker.upper[c]);
      if (walker.velocity[c] != before[c]) turned[c] = true;
    }
  }
  EXPECT_TRUE(turned[0] && turned[1] && turned[2]);
}

TEST(ColourAnimators, ReflectsAtAClampedUpperBound) {
  initMathTables(5);
  ColourAnimator a{};
  clearColourAnimator(&a);
  // Upper 0xF0 + 0x20 lies above 1.0 and is cut to 1.0; start at the top of the given range.
  setColourAnimator(&a, 0xF0F0F0, 0x202020, 0x1F1F1F, 1, 0);
  ASSERT_EQ(a.oscillating, 1);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(a.upper[c], 1.0f);
    EXPECT_EQ(a.lower[c], channel(0xD0D0D0, c));
    EXPECT_EQ(rgbOf(a)[c], channel(0xEFEFEF, c));
    a.velocity[c] = std::fabs(a.velocity[c]);  // the direction is random: make all three rise
  }
  const float v = a.velocity[0];
  EXPECT_EQ(v, channel(0x202020, 0) * (0.025f / 1.0f));
  // Rising by v per tick from 0xEF/256, the colour passes 1.0 within a few ticks and turns back.
  int ticks = 0;
  while (a.velocity[0] > 0.0f && ticks < 100) {
    const float expectedNext = a.material.r + v;
    stepColourAnimator(&a);
    ++ticks;
    if (expectedNext > 1.0f) {
      EXPECT_EQ(a.material.r, 1.0f - (expectedNext - 1.0f));
    } else {
      EXPECT_EQ(a.material.r, expectedNext);
    }
    ASSERT_LE(a.material.r, 1.0f);
  }
  EXPECT_EQ(ticks, 22);  // 0.93359375 + 22 x 0.003125 = 1.00234375 > 1
  EXPECT_EQ(a.velocity[0], -v);
  EXPECT_EQ(a.material.r, a.material.g);
}

TEST(ColourAnimators, SchemeChangeReturnsSets1To3ToTheBlackColours) {
  initMathTables(9);
  Grid grid;
  runColourSchemeSelection(grid.cells, 12);  // "rose"
  grid.step(kColourFadeTicks);
  EXPECT_NEAR(grid.at(1, 0, 0).material.r, channel(0xD0D0D0, 0), kFadeTolerance);
  runColourSchemeSelection(grid.cells, 11);  // "purple": black first, then purple's set 0
  grid.step(kColourFadeTicks);

  Grid black;
  black.runScheme(0);
  const Targets blackTargets = targetsAfterFade(black);
  Grid purple;
  runColourSchemeSelection(purple.cells, 11);
  const Targets purpleTargets = targetsAfterFade(purple);

  for (int s = 0; s < kColourSets; ++s)
    for (int h = 0; h < kColourShades; ++h)
      for (int v = 0; v < kColourVariants; ++v)
        for (int c = 0; c < 3; ++c) {
          const float expected = s == 0 ? purpleTargets.rgb[0][h][v][c] : blackTargets.rgb[s][h][v][c];
          EXPECT_NEAR(rgbOf(grid.at(s, h, v))[c], expected, 2 * kFadeTolerance) << s << h << v << c;
        }
}

TEST(ColourAnimators, ANewSchemeDuringAFadeStartsFromTheCurrentColour) {
  Grid grid;
  grid.runScheme(0);
  grid.step(80);
  const float halfway = grid.at(1, 0, 0).material.r;
  runColourSchemeSelection(grid.cells, 7);  // "happiness": set 1 variant 0 base 0x802020
  const ColourAnimator& a = grid.at(1, 0, 0);
  EXPECT_EQ(a.fadeStepsLeft, kColourFadeTicks);
  EXPECT_EQ(a.fadeStep[0], (channel(0x802020, 0) - halfway) * (1.0f / 160.0f));
  grid.step(kColourFadeTicks);
  EXPECT_NEAR(a.material.r, channel(0x802020, 0), kFadeTolerance);
}

TEST(ColourAnimators, OutOfRangeSelectionRunsBlackOnly) {
  for (int32_t t : {-1, 13, 1000}) {
    Grid grid;
    runColourSchemeSelection(grid.cells, t);
    Grid black;
    black.runScheme(0);
    EXPECT_EQ(std::memcmp(&grid.cells, &black.cells, sizeof grid.cells), 0) << t;
  }
}

TEST(ColourAnimators, WholeSetAndUnknownRecords) {
  Grid grid;
  const ColourSchemeRecord records[] = {
      {kColourRecordSet, 2, 0, 0, 0x404040, 0x0E0E0E, 0x202020, 0x101010, 0},
      {7, 1, 0, 0, 0x808080, 0, 0, 0, 0},  // an unknown kind changes nothing
  };
  runColourScheme(grid.cells, records, 2);
  grid.step(kColourFadeTicks);
  // Variant j starts 2j above the lower bound 0x323232; shade 2 adds plus, shade 1 takes minus (floored).
  for (int v = 0; v < kColourVariants; ++v) {
    const float lower = channel(0x323232, 0);
    EXPECT_NEAR(grid.at(2, 0, v).material.r, lower + 2 * v / 256.0f, kFadeTolerance) << v;
    EXPECT_NEAR(grid.at(2, 2, v).material.r, lower + (2 * v + 0x20) / 256.0f, kFadeTolerance) << v;
    EXPECT_NEAR(grid.at(2, 1, v).material.r, lower, kFadeTolerance) << v;  // 2j - 0x10 < 0
  }
  for (int set : {0, 1, 3})
    for (auto& shade : grid.cells[set])
      for (ColourAnimator& a : shade) EXPECT_EQ(a.fadeStepsLeft, 0);
  EXPECT_EQ(grid.at(1, 0, 0).material.r, 0.0f);
}

TEST(ColourAnimators, RandomAnimatedMaterialPicksAVariantOfTheShade) {
  initMathTables(3);
  auto context = std::make_unique<EngineContext>();
  bool seen[kColourVariants] = {};
  for (int i = 0; i < 500; ++i) {
    const Material* m = randomAnimatedMaterial(context.get(), 1, 2);
    int found = -1;
    for (int v = 0; v < kColourVariants; ++v)
      if (m == animatedMaterial(context.get(), 1, 2, v)) found = v;
    ASSERT_GE(found, 0);
    seen[found] = true;
  }
  for (int v = 0; v < kColourVariants; ++v) EXPECT_TRUE(seen[v]) << v;
}

}  // namespace
}  // namespace mb
