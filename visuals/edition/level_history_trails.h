// Edition 5's signature visual: the last second of the music as two mirrored trails of thirty
// rows, one per audio channel, bending away from the centre on an arc. Thirty times a second the
// history moves back one row and the front row takes the channel's current fast and slow levels.
// Every row shows the same figure (a diamond, a pair of bars, a column of dots, a fan of slats, a
// stack of bricks or a ring of points) sized and lit by its stored levels and fading with age.
// The effect selects the figure; a change rebuilds the rows one by one from the front, ten rows a
// second. Four viewpoints turn the trails one way or the other and tilt them.
//
// Every node and shape lives inside the instance and is made at create; nothing is allocated or
// taken from the element pool afterwards.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* levelHistoryTrailsClass();

}  // namespace mb
