// Edition 2's signature visual: eighteen strands of sixteen glowing beads swinging through space
// as jointed chains. Each strand is shown for about 19 seconds of the 100-second ring cycle; while
// shown, its beads light up from the root outwards as far as its audio level reaches, and the
// music speeds up the swing of the joints. Four viewpoints show the field once, or as two, three
// or four rotated copies with shortened strands.
#pragma once

namespace mb {

struct VisualClass;

const VisualClass* beadChainFieldClass();

}  // namespace mb
