#include "base/math_tables.h"

#include <cmath>

namespace mb {

MathTables gMathTables;

namespace {

// The permutation step of one draw; returns the cursor it started from.
int32_t stepGenerator() {
  MathTables& t = gMathTables;
  const int32_t cursor = t.randomCursor;
  const int32_t j = (cursor + t.stepTable[cursor]) & (kRandomTableSize - 1);
  const int32_t s = t.stepTable[cursor];
  t.stepTable[cursor] = t.stepTable[j];
  t.stepTable[j] = s;
  t.randomCursor = (j + 1) & (kRandomTableSize - 1);
  return cursor;
}

// Low 32 bits of a float truncated toward zero. Magnitudes of 2^63 and more are multiples of
// 2^32 (their low bits are zero); NaN gives 0.
BinaryAngle truncToAngle(double value) {
  if (!(std::fabs(value) < 9223372036854775808.0)) return 0;
  return static_cast<BinaryAngle>(static_cast<uint64_t>(static_cast<int64_t>(value)));
}

}  // namespace

void initMathTables(int32_t seed) {
  MathTables& t = gMathTables;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i < kSineTableSize; ++i) t.sineTable[i] = static_cast<float>(std::sin((i + 0.5) * pi / 8192.0));
  for (int k = 0; k < kHalfChordTableSize; ++k) {
    const double y = (2.0 * k + 1.0) / 512.0 - 1.0;
    t.halfChordTable[k] = static_cast<float>(std::sqrt(1.0 - y * y));
  }
  t.randomCursor = 0;
  for (int n = 0; n < kRandomTableSize; ++n) t.stepTable[n] = n;
  const int32_t warmUp = (seed & 0x1fff) + 8192;
  for (int32_t i = 0; i < warmUp; ++i) stepGenerator();
  for (int n = 0; n < kRandomTableSize; ++n) t.valueTable[n] = static_cast<float>(2 * n + 1) / 2048.0f;
}

BinaryAngle turnsToAngle(float turns) { return truncToAngle(static_cast<double>(turns * 4294967296.0f)); }

BinaryAngle turnsToAngleWrapped(float turns) {
  if (!std::isfinite(turns)) return 0;
  // Repeatedly adding or subtracting 1.0 is exact below 2^24, so the loops' result is the exact
  // remainder; above that every float is an integer and the remainder is 0.
  if (std::fabs(turns) >= 16777216.0f) return 0;
  double r = turns;
  if (r > 0.5) r -= std::ceil(r - 0.5);
  if (r < -0.5) r += std::ceil(-0.5 - r);
  const float reduced = static_cast<float>(r);
  return truncToAngle(static_cast<double>(reduced * 4294967296.0f));
}

void sinCos(BinaryAngle angle, float* sine, float* cosine) {
  const float* s = gMathTables.sineTable;
  const uint32_t i = (angle >> 18) & 0xfff;
  const uint32_t j = 4095 - i;
  switch (angle >> 30) {
    case 0:
      *sine = s[i];
      *cosine = s[j];
      break;
    case 1:
      *sine = s[j];
      *cosine = -s[i];
      break;
    case 2:
      *sine = -s[i];
      *cosine = -s[j];
      break;
    default:
      *sine = -s[j];
      *cosine = s[i];
      break;
  }
}

float halfChord(uint32_t value) { return gMathTables.halfChordTable[value >> 23]; }

float randomDraw() { return gMathTables.valueTable[stepGenerator()]; }

bool randomChance(float p) { return randomDraw() <= p; }

float randomRange(float base, float range) { return base + randomDraw() * range; }

int32_t randomIndex(int32_t first, int32_t count) {
  if (count <= 1) return first;
  return first + static_cast<int32_t>(randomDraw() * static_cast<float>(count));
}

int32_t randomIndexExcept(int32_t first, int32_t count, int32_t current) {
  if (count <= 1) return first;
  int32_t v = current + 1 + static_cast<int32_t>(randomDraw() * static_cast<float>(count - 1));
  if (v >= first + count) v -= count;
  return v;
}

BinaryAngle randomAngle() { return truncToAngle(static_cast<double>(randomDraw() * 4294967296.0f)); }

int32_t signedSpeed(BinaryAngle magnitude) {
  return randomChance(0.5f) ? static_cast<int32_t>(magnitude) : static_cast<int32_t>(0u - magnitude);
}

void randomOnCircle(float radius, float* x, float* y) {
  float sine, cosine;
  sinCos(randomAngle(), &sine, &cosine);
  *x = sine * radius;
  *y = cosine * radius;
}

void randomOnSphere(float radius, float* x, float* y, float* z) {
  const float u1 = randomDraw();
  *y = u1 * radius * 2.0f - radius;
  const float rho = halfChord(truncToAngle(static_cast<double>(u1 * 4294967296.0f)));
  const float u2 = randomDraw();
  float sine, cosine;
  sinCos(truncToAngle(static_cast<double>(u2 * 4294967296.0f)), &sine, &cosine);
  *x = sine * rho * radius;
  *z = cosine * rho * radius;
}

}  // namespace mb
