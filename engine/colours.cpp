#include "engine/colours.h"

#include "base/math_tables.h"
#include "engine/context.h"
#include "engine/tick.h"

namespace mb {

namespace {

// Channel byte c of 0xRRGGBB, c = 0 red, 1 green, 2 blue.
int32_t channelByte(int32_t colour, int c) { return (colour >> (16 - 8 * c)) & 0xFF; }

float channelValue(int32_t colour, int c) { return static_cast<float>(channelByte(colour, c)) / 256.0f; }

int32_t packColour(const int32_t bytes[3]) { return (bytes[0] << 16) | (bytes[1] << 8) | bytes[2]; }

// Per channel: a + b capped at 255, or a - b floored at 0.
int32_t addCapped(int32_t a, int32_t b) {
  int32_t out[3];
  for (int c = 0; c < 3; ++c) {
    const int32_t v = channelByte(a, c) + channelByte(b, c);
    out[c] = v > 255 ? 255 : v;
  }
  return packColour(out);
}

int32_t subtractFloored(int32_t a, int32_t b) {
  int32_t out[3];
  for (int c = 0; c < 3; ++c) {
    const int32_t v = channelByte(a, c) - channelByte(b, c);
    out[c] = v < 0 ? 0 : v;
  }
  return packColour(out);
}

// The start offset of variant j of a row: floor(spread byte x j / 7) per channel.
int32_t rowStart(int32_t spread, int32_t j) {
  int32_t out[3];
  for (int c = 0; c < 3; ++c) out[c] = channelByte(spread, c) * j / kColourVariants;
  return packColour(out);
}

float* currentChannel(ColourAnimator* a, int c) {
  float* rgb[3] = {&a->material.r, &a->material.g, &a->material.b};
  return rgb[c];
}

}  // namespace

void setColourAnimator(ColourAnimator* a, int32_t base, int32_t spread, int32_t start, int32_t period,
                       int32_t fadeSteps) {
  a->oscillating = 0;
  float target[3];
  if (spread == 0) {
    for (int c = 0; c < 3; ++c) target[c] = channelValue(base, c);
  } else {
    float lower[3], upper[3], width[3];
    for (int c = 0; c < 3; ++c) {
      const float b = channelValue(base, c);
      const float s = channelValue(spread, c);
      upper[c] = b + s;
      if (upper[c] > 1.0f) upper[c] = 1.0f;
      lower[c] = b - s;
      if (lower[c] < 0.0f) lower[c] = 0.0f;
    }
    // Each step is worked through red, green and blue before the next: the three random
    // targets are drawn before the three directions.
    if (start == -1) {
      for (int c = 0; c < 3; ++c) {
        width[c] = 2.0f * channelValue(spread, c);
        target[c] = randomRange(lower[c], width[c]);
      }
    } else {
      for (int c = 0; c < 3; ++c) {
        width[c] = channelValue(spread, c);
        target[c] = lower[c] + channelValue(start, c);
      }
    }
    if (period != 0) {
      const float speed = kTickLength / static_cast<float>(period);
      for (int c = 0; c < 3; ++c) {
        a->velocity[c] = width[c] * speed;
        if (randomChance(0.5f)) a->velocity[c] = -a->velocity[c];
        a->lower[c] = lower[c];
        a->upper[c] = upper[c];
      }
      a->oscillating = 1;
    }
  }
  if (fadeSteps != 0) {
    const float perStep = 1.0f / static_cast<float>(fadeSteps);
    for (int c = 0; c < 3; ++c) a->fadeStep[c] = (target[c] - *currentChannel(a, c)) * perStep;
    a->fadeStepsLeft = fadeSteps;
  } else {
    for (int c = 0; c < 3; ++c) *currentChannel(a, c) = target[c];
    a->fadeStepsLeft = 0;
  }
}

void stepColourAnimator(ColourAnimator* a) {
  if (a->fadeStepsLeft != 0) {
    for (int c = 0; c < 3; ++c) *currentChannel(a, c) += a->fadeStep[c];
    a->fadeStepsLeft -= 1;
    return;
  }
  if (!a->oscillating) return;
  for (int c = 0; c < 3; ++c) {
    float* current = currentChannel(a, c);
    const float v = *current + a->velocity[c];
    if (v < a->lower[c]) {
      *current = a->lower[c] + (a->lower[c] - v);
      a->velocity[c] = -a->velocity[c];
    } else if (v > a->upper[c]) {
      *current = a->upper[c] - (v - a->upper[c]);
      a->velocity[c] = -a->velocity[c];
    } else {
      *current = v;
    }
  }
}

void clearColourAnimator(ColourAnimator* a) {
  a->oscillating = 0;
  a->material = Material{0.0f, 0.0f, 0.0f, 0.0f};
}

void clearColourAnimators(ColourAnimatorGrid& animators) {
  for (auto& set : animators)
    for (auto& shade : set)
      for (ColourAnimator& a : shade) clearColourAnimator(&a);
}

void stepColourAnimators(ColourAnimatorGrid& animators) {
  for (auto& set : animators)
    for (auto& shade : set)
      for (ColourAnimator& a : shade) stepColourAnimator(&a);
}

void runColourScheme(ColourAnimatorGrid& anim, const ColourSchemeRecord* records, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const ColourSchemeRecord& r = records[i];
    // Records are the program's own tables; an index outside the grid is skipped rather than
    // written past it.
    if (r.set >= kColourSets) continue;
    auto& set = anim[r.set];
    switch (r.recordKind) {
      case kColourRecordCell:
        if (r.shade >= kColourShades || r.variant >= kColourVariants) break;
        setColourAnimator(&set[r.shade][r.variant], r.base, r.spread, -1, r.period, kColourFadeTicks);
        break;
      case kColourRecordRow:
        if (r.shade >= kColourShades) break;
        for (int32_t j = 0; j < kColourVariants; ++j)
          setColourAnimator(&set[r.shade][j], r.base, r.spread, rowStart(r.spread, j), r.period, kColourFadeTicks);
        break;
      case kColourRecordColumn:
        if (r.variant >= kColourVariants) break;
        setColourAnimator(&set[0][r.variant], r.base, r.spread, -1, r.period, kColourFadeTicks);
        setColourAnimator(&set[2][r.variant], addCapped(r.base, r.plus), r.spread, -1, r.period, kColourFadeTicks);
        setColourAnimator(&set[1][r.variant], subtractFloored(r.base, r.minus), r.spread, -1, r.period,
                          kColourFadeTicks);
        break;
      case kColourRecordSet:
        for (int32_t j = 0; j < kColourVariants; ++j) {
          const int32_t start = rowStart(r.spread, j);
          setColourAnimator(&set[0][j], r.base, r.spread, start, r.period, kColourFadeTicks);
          setColourAnimator(&set[2][j], r.base, r.spread, addCapped(start, r.plus), r.period, kColourFadeTicks);
          setColourAnimator(&set[1][j], r.base, r.spread, subtractFloored(start, r.minus), r.period, kColourFadeTicks);
        }
        break;
      default:
        break;
    }
  }
}

void runColourSchemeSelection(ColourAnimatorGrid& animators, int32_t t) {
  runColourScheme(animators, kColourSchemes[0].records, kColourSchemes[0].recordCount);
  if (t > 0 && t < kColourSchemeCount)
    runColourScheme(animators, kColourSchemes[t].records, kColourSchemes[t].recordCount);
}

const Material* fixedMaterial(int32_t index) {
  if (index < 0 || index >= kFixedPaletteSize) index = 0;
  return &kFixedPalette[index];
}

void runColourScheme(EngineContext* context, const ColourSchemeRecord* records, int32_t count) {
  runColourScheme(context->colourAnimators, records, count);
}

Material* animatedMaterial(EngineContext* context, int32_t set, int32_t shade, int32_t variant) {
  return &context->colourAnimators[set][shade][variant].material;
}

Material* randomAnimatedMaterial(EngineContext* context, int32_t set, int32_t shade) {
  return animatedMaterial(context, set, shade, randomIndex(0, kColourVariants));
}

}  // namespace mb
