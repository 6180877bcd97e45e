// The scripted spectrum the native tools and benchmarks feed the engine: a beat every half second
// in the low bands, a slow sweep across the middle and a little shimmer at the top, the right
// channel a step behind the left. The same tick always gives the same frame.
#pragma once

#include "engine/audio_levels.h"

namespace mb {

void scriptedSpectrum(int tick, SpectrumFrame* frame);

}  // namespace mb
