// The scripted spectrum the native tools and benchmarks feed the engine: a beat every half second
// in the low bands, a slow sweep across the middle and a little shimmer at the top, the right
// channel a step behind the left. The same tick always gives the same frame.
#pragma once

#include "engine/audio_levels.h"

namespace mb {

void scriptedSpectrum(int tick, SpectrumFrame* frame);
// The same script with a beat across the whole spectrum every 0.4 s on top: the loud music that
// keeps every edition at its busiest.
void loudSpectrum(int tick, SpectrumFrame* frame);

}  // namespace mb
