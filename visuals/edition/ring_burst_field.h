// Edition 6's signature visual: eighteen emitters orbit on the emitter ring, each a glowing marker
// with a wide halo that pulse with the music. While an emitter is in its active part of the cycle
// it releases rings: one to sixteen copies of a shape laid out around an ellipse, which widen, fade
// in to a peak and out again, and stay put, expand or spiral. The effect (setMode 0 to 10) picks
// the shape, timing and motion; louder music releases more often and brighter. Four viewpoints
// turn and scale the whole field; the fourth keeps it turning slowly.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* ringBurstFieldClass();

}  // namespace mb
