#include "base/math_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "tests/test_support.h"

namespace mb {
namespace {

std::vector<float> draws(int32_t seed, int n) {
  initMathTables(seed);
  std::vector<float> out;
  for (int i = 0; i < n; ++i) out.push_back(randomDraw());
  return out;
}

TEST(MathTables, SeedsSelectTheSequenceByTheirLow13Bits) {
  EXPECT_EQ(draws(0, 200), draws(0x2000, 200));
  EXPECT_EQ(draws(77, 200), draws(77 + 0x6000, 200));
  EXPECT_NE(draws(0, 200), draws(1, 200));
  EXPECT_NE(draws(0, 200), draws(0x1fff, 200));
}

TEST(MathTables, DrawsAreMiddlesOfStepsAndTheStepTableStaysAPermutation) {
  initMathTables(4242);
  for (int i = 0; i < 100000; ++i) {
    const float u = randomDraw();
    const float n = u * 2048.0f;  // 2 x cursor + 1: an odd integer
    ASSERT_EQ(n, std::floor(n));
    ASSERT_EQ(static_cast<int>(n) % 2, 1);
  }
  std::set<int32_t> seen(gMathTables.stepTable, gMathTables.stepTable + kRandomTableSize);
  EXPECT_EQ(seen.size(), static_cast<size_t>(kRandomTableSize));
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), kRandomTableSize - 1);
}

TEST(MathTables, CountsOfOneDoNotDraw) {
  initMathTables(5);
  const int32_t cursor = gMathTables.randomCursor;
  EXPECT_EQ(randomIndex(7, 1), 7);
  EXPECT_EQ(randomIndex(7, 0), 7);
  EXPECT_EQ(randomIndexExcept(3, 1, 3), 3);
  EXPECT_EQ(gMathTables.randomCursor, cursor);
}

TEST(MathTables, RandomIndexExceptNeverGivesTheCurrentValue) {
  initMathTables(9);
  for (int32_t current = 0; current < 13; ++current) {
    std::set<int32_t> seen;
    for (int i = 0; i < 2000; ++i) {
      const int32_t v = randomIndexExcept(0, 13, current);
      ASSERT_NE(v, current);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, 13);
      seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 12u);
  }
}

TEST(MathTables, RandomIndexExceptAtTheTopOfTheRange) {
  // The largest draw, 2047/2048: 12 + 1 + trunc(u x 12) = 24, minus 13 gives 11.
  initMathTables(0);
  gMathTables.randomCursor = kRandomTableSize - 1;
  EXPECT_EQ(randomIndexExcept(0, 13, 12), 11);
}

TEST(MathTables, RandomChanceHalfIsTrueForTheLowerHalfOfDraws) {
  initMathTables(0);
  for (int cursor = 0; cursor < kRandomTableSize; ++cursor) {
    gMathTables.randomCursor = cursor;
    EXPECT_EQ(randomChance(0.5f), cursor < 512) << cursor;
  }
}

TEST(MathTables, SineTableAgainstExactValues) {
  initMathTables(0);
  for (int i = 0; i < kSineTableSize; ++i) {
    const double exact = std::sin((i + 0.5) * 3.14159265358979323846 / 8192.0);
    ASSERT_EQ(gMathTables.sineTable[i], static_cast<float>(exact)) << i;
  }
  for (int k = 0; k < kHalfChordTableSize; ++k) {
    ASSERT_EQ(gMathTables.halfChordTable[k], gMathTables.halfChordTable[kHalfChordTableSize - 1 - k]);
  }
}

TEST(MathTables, SinCosQuadrants) {
  initMathTables(0);
  const float* s = gMathTables.sineTable;
  float sine, cosine;
  sinCos(1u << 30, &sine, &cosine);  // a quarter turn
  EXPECT_EQ(sine, s[4095]);
  EXPECT_EQ(cosine, -s[0]);
  for (uint32_t a = 0; a < 0xFFFC0000u; a += 0x00FC0001u) {
    sinCos(a, &sine, &cosine);
    const double turns = (static_cast<double>(a >> 18) + 0.5) / 16384.0;
    EXPECT_NEAR(sine, std::sin(turns * 2 * 3.14159265358979323846), 2e-4) << a;
    EXPECT_NEAR(cosine, std::cos(turns * 2 * 3.14159265358979323846), 2e-4) << a;
  }
}

TEST(MathTables, TurnConversions) {
  struct Case {
    float turns;
    BinaryAngle plain;
    BinaryAngle wrapped;
  };
  const Case cases[] = {
      {0.25f, 0x40000000u, 0x40000000u},
      {1.25f, 0x40000000u, 0x40000000u},
      {0.75f, 0xC0000000u, 0xC0000000u},  // wrapped: -0.25 turn
      {0.5f, 0x80000000u, 0x80000000u},
      {-0.5f, 0x80000000u, 0x80000000u},
      {-0.25f, 0xC0000000u, 0xC0000000u},
      {-3.75f, 0x40000000u, 0x40000000u},
      {100000.5f, 0x80000000u, 0x80000000u},
      {3.0e9f, 0u, 0u},  // beyond the 64-bit range of the product: the low bits are 0
      {1.0e30f, 0u, 0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(turnsToAngle(c.turns), c.plain) << c.turns;
    EXPECT_EQ(turnsToAngleWrapped(c.turns), c.wrapped) << c.turns;
  }
  EXPECT_EQ(turnsToAngleWrapped(std::nanf("")), 0u);
  EXPECT_EQ(turnsToAngleWrapped(INFINITY), 0u);
  EXPECT_EQ(turnsToAngle(std::nanf("")), 0u);
}

TEST(MathTables, RandomAngleReachesTheSecondHalfTurn) {
  initMathTables(3);
  BinaryAngle highest = 0;
  for (int i = 0; i < 5000; ++i) highest = std::max(highest, randomAngle());
  EXPECT_GE(highest, 0xF0000000u);
}

TEST(MathTables, SpherePointsHaveTheRadius) {
  initMathTables(11);
  for (int i = 0; i < 1000; ++i) {
    float x, y, z;
    randomOnSphere(5.0f, &x, &y, &z);
    // The half-chord table is sampled at the middles of 512 steps, so the length is approximate.
    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 5.0f, 0.05f);
  }
}

TEST(MathTables, TablesAndDrawsAreTheSameOnEveryTarget) {
  // The native and the i686 build both check this one constant.
  initMathTables(0x1234);
  uint64_t hash = test::fnv1a(gMathTables.sineTable, sizeof gMathTables.sineTable);
  hash = test::fnv1a(gMathTables.halfChordTable, sizeof gMathTables.halfChordTable, hash);
  hash = test::fnv1a(gMathTables.valueTable, sizeof gMathTables.valueTable, hash);
  for (int i = 0; i < 10000; ++i) {
    const float u = randomDraw();
    hash = test::fnv1a(&u, sizeof u, hash);
    const BinaryAngle a = randomAngle();
    hash = test::fnv1a(&a, sizeof a, hash);
  }
  EXPECT_EQ(hash, 0x13489080bc124ec1ull) << std::hex << hash;
}

}  // namespace
}  // namespace mb
