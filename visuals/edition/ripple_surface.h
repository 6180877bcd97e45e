// Edition 4's signature visual: a water surface that fills the picture and ripples with the music.
// A 45 x 34 height field takes a damped wave step every tick; six invisible movers drift or circle
// over it and push it down with a strength that follows the music. Every frame the heights are
// smoothed, turned into normals and lit by two coloured lights, and the colours go into the
// per-vertex materials of one flat grid drawn additively over the background. The effect (0..7)
// chooses how the movers travel; there is one viewpoint.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* rippleSurfaceClass();

}  // namespace mb
