// Edition 0's signature visual: a field of 600 coloured points streams towards the viewer while,
// far away, eighteen emitters orbit on the emitter ring, each a marker with a halo. While an
// emitter is in its active part of the cycle it releases clusters at a fixed rate: one to four
// small node trees (bars, boxes, rings, stars, sparks) that fly towards the viewer at the pace of
// the point field, spread out radially or in a spiral, turn slowly and fade. The effect (setMode
// 0 to 8) picks the cluster; the music sets how bright and large the clusters are. Four
// viewpoints move the camera and tilt or spin the field.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* clusterBurstFieldClass();

}  // namespace mb
