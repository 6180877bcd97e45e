// Edition 1's signature visual: a field of 21 fountains on a ground plane throwing glowing
// particles into the air with the music. Particles fly under gravity; at the ground they bounce,
// slide and shrink, or vanish, and hard impacts leave a short-lived spark. Every fountain has a
// glow at its base. About a third of the particles and all glows are also drawn as a faint mirror
// image below the ground. The effect chooses which fountains run and how; the viewpoint chooses
// one of four slowly spinning cameras.
//
// Particles and sparks are element-pool scene nodes. Their nodes never rotate (kinds 3 and 0), so
// the three angle words hold floats: a particle's velocity (vx, vy, vz), a spark's horizontal
// velocity (x, z) and its life.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* fountainFieldClass();

}  // namespace mb
