// Colour animators, the fixed palette and the thirteen colour schemes.
//
// Every colour that follows the colour scheme lives in one of the 84 animators of the engine
// context ([set][shade][variant]); classes hand the animator's material to the renderer by pointer,
// so they always draw the current colour. A scheme is a list of records that aim animators at a
// target colour (fading there over 160 ticks) and optionally let them oscillate within bounds.
#pragma once

#include "base/types.h"
#include "render/scene.h"

namespace mb {

struct ColourAnimator {
  uint8_t oscillating;  // 1 while the colour moves between its bounds
  float lower[3];       // red, green, blue
  float upper[3];
  float velocity[3];  // change per tick while oscillating
  int32_t fadeStepsLeft;
  float fadeStep[3];  // change per tick while fading
  Material material;  // transparency stays 0; r, g, b are the current colour
};

constexpr int32_t kColourSets = 4;    // 0 backgrounds, 1 "Main Color", 2 "Light Color", 3 "Info Color"
constexpr int32_t kColourShades = 3;  // 0 base, 1 dark, 2 light
constexpr int32_t kColourVariants = 7;
constexpr int32_t kColourAnimatorCount = kColourSets * kColourShades * kColourVariants;  // 84

// The engine context's animators, indexed [set][shade][variant].
using ColourAnimatorGrid = ColourAnimator[kColourSets][kColourShades][kColourVariants];

// Kinds of ColourSchemeRecord.
enum ColourRecordKind : uint8_t {
  kColourRecordCell = 0,    // one animator, random start
  kColourRecordRow = 1,     // the seven variants of one shade, evenly spread starts
  kColourRecordColumn = 2,  // shades 0, 2 (base + plus), 1 (base - minus) of one variant
  kColourRecordSet = 3,     // all 21 animators of a set
};

struct ColourSchemeRecord {
  uint8_t recordKind;
  uint8_t set;
  uint8_t shade;
  uint8_t variant;
  int32_t base;    // 0xRRGGBB
  int32_t spread;  // 0xRRGGBB, one half-width per channel
  int32_t plus;    // 0xRRGGBB
  int32_t minus;   // 0xRRGGBB
  int32_t period;  // seconds; 0 = no oscillation
};

struct ColourScheme {
  const char* name;
  int32_t recordCount;
  const ColourSchemeRecord* records;
};

constexpr int32_t kColourSchemeCount = 13;
constexpr int32_t kColourFadeTicks = 160;  // a scheme change fades over 4 seconds
constexpr int32_t kFixedPaletteSize = 32;

// The schemes, indexed by the colour-scheme selection T.
extern const ColourScheme kColourSchemes[kColourSchemeCount];
// The 32 fixed materials.
extern const Material kFixedPalette[kFixedPaletteSize];

// Aims the animator at a new colour. start is 0xRRGGBB offsets above the lower bound, or -1 for a
// random start; fadeSteps 0 jumps there at once.
void setColourAnimator(ColourAnimator* animator, int32_t base, int32_t spread, int32_t start, int32_t period,
                       int32_t fadeSteps);
// One tick: along the fade while one is running, otherwise along the oscillation.
void stepColourAnimator(ColourAnimator* animator);
// Black, not oscillating.
void clearColourAnimator(ColourAnimator* animator);

// The grid-level work; the context forms below apply it to the context's animators.
void clearColourAnimators(ColourAnimatorGrid& animators);
void stepColourAnimators(ColourAnimatorGrid& animators);  // [set][shade][variant] order
void runColourScheme(ColourAnimatorGrid& animators, const ColourSchemeRecord* records, int32_t count);
// Scheme 0 ("basic_black", which colours all 84), then scheme t when t is not 0.
// A t outside 0..12 runs scheme 0 only.
void runColourSchemeSelection(ColourAnimatorGrid& animators, int32_t t);

const Material* fixedMaterial(int32_t index);

struct EngineContext;

void runColourScheme(EngineContext* context, const ColourSchemeRecord* records, int32_t count);
Material* animatedMaterial(EngineContext* context, int32_t set, int32_t shade, int32_t variant);
// Variant randomIndex(0, 7).
Material* randomAnimatedMaterial(EngineContext* context, int32_t set, int32_t shade);

}  // namespace mb
