// Binary angles, the quarter-wave sine table and the process-wide table-driven random generator.
// engineInit reseeds everything through initMathTables, so every context that starts resets the
// one generator the whole process shares.
#pragma once

#include "base/types.h"

namespace mb {

constexpr int kSineTableSize = 4096;
constexpr int kHalfChordTableSize = 512;
constexpr int kRandomTableSize = 1024;

struct MathTables {
  float sineTable[kSineTableSize];            // sin((i + 0.5) * pi / 8192)
  float halfChordTable[kHalfChordTableSize];  // sqrt(1 - y^2), y = (2k + 1) / 512 - 1
  float valueTable[kRandomTableSize];         // (2n + 1) / 2048
  int32_t stepTable[kRandomTableSize];        // a permutation of 0..1023 that every draw changes
  int32_t randomCursor;
};

// The process's tables (read-only outside this module, except for tests).
extern MathTables gMathTables;

void initMathTables(int32_t seed);

BinaryAngle turnsToAngle(float turns);
BinaryAngle turnsToAngleWrapped(float turns);
void sinCos(BinaryAngle angle, float* sine, float* cosine);
float halfChord(uint32_t value);

float randomDraw();  // one draw u in (0, 1)
bool randomChance(float p);
float randomRange(float base, float range);
int32_t randomIndex(int32_t first, int32_t count);
int32_t randomIndexExcept(int32_t first, int32_t count, int32_t current);
BinaryAngle randomAngle();
// The magnitude with a random sign (one randomChance(0.5) draw: plus when it is true).
int32_t signedSpeed(BinaryAngle magnitude);
void randomOnCircle(float radius, float* x, float* y);
void randomOnSphere(float radius, float* x, float* y, float* z);

}  // namespace mb
